#pragma once
// The converter run once for a whole job instead of once per picture: started in batch mode from
// the job's folder at the first request and kept running, each request answered in turn. Every
// request keeps the contract of one converter run (RunConverter): the same reasons, naming the
// user's file, and cancellation while it waits. A converter that dies during a request fails that
// request only; the next request starts it afresh, so that one hostile picture cannot fail the
// rest of the job.

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "platform/piped_process.h"

namespace join {

// A picture as the converter describes it from its headers (-info).
struct PictureHeader {
    QString kind;   // "gif", "png", "jpeg", "bmp", "webp" or "tiff"
    int width = 0;  // as the converter will decode it: a GIF's screen, a JPEG or TIFF upright
    int height = 0;
    int frames = 1;
    QList<int> delays;  // a GIF's frame delays in hundredths, as played (0 and 1 as 10)
    int plays = 1;      // how many times a GIF plays, 0 for ever
    qint64 bytes = 0;   // the file's size
};

// The arguments that describe the picture `input` from its headers: -info <input>.
QStringList InfoArguments(const QString& input);

// Reads the fields of an -info answer ("kind=gif width=3 ..."). Throws platform::RuntimeError
// naming `shownPath` when a field is missing or malformed.
PictureHeader ParsePictureHeader(const QByteArray& fields, const QString& shownPath);

class ConverterSession {
  public:
    // `converter` is the converter file, `folder` the job's folder it runs in.
    ConverterSession(QString converter, QString folder);
    ~ConverterSession();
    ConverterSession(const ConverterSession&) = delete;
    ConverterSession& operator=(const ConverterSession&) = delete;

    // Has the converter carry out `arguments` (as BitmapArguments and GifArguments give them),
    // waiting while pending events run. Returns true when it did its work, false when
    // `cancelRequested` answered true while it waited (the converter is then stopped). Throws as
    // RunConverter does: ConverterNotStarted when the converter cannot be started,
    // platform::RuntimeError with the converter's reason and `shownPath`, "The converter wrote
    // nothing: ..."; and "The converter stopped unexpectedly (signal N): <shownPath>" (or "(exit
    // status N)") when it died during the request.
    bool Convert(const QStringList& arguments, const QString& shownPath,
                 const std::function<bool()>& cancelRequested = {});

    // Describes the picture at `path` from its headers; none when cancelled. Throws as Convert.
    std::optional<PictureHeader> Info(const QString& path, const QString& shownPath,
                                      const std::function<bool()>& cancelRequested = {});

    // Has a running converter start on `arguments` at once, while the caller goes on with
    // something else; the next Convert with the same arguments collects its answer as though it
    // had sent it then. Requests sent in between are answered in turn. Does nothing when the
    // converter does not run (the Convert sends it then). Never throws.
    void Post(const QStringList& arguments);

    // Tells the converter that the job asks nothing more, so that it ends by itself once it has
    // answered what was asked, while the job puts its results in place. A request after this
    // starts a fresh converter.
    void NoMoreRequests();

    // How many times the converter has been started.
    int Starts() const { return starts_; }

  private:
    // Sends one request; the fields after "ok", or none when cancelled.
    std::optional<QByteArray> Request(const QStringList& arguments, const QString& shownPath,
                                      const std::function<bool()>& cancelRequested);

    // Takes the answers of the posted requests still awaited, in turn, up to and including the
    // one with `arguments` (all of them when none has). False when cancelled: then every posted
    // request is forgotten.
    bool CollectPosted(const QStringList* arguments, const std::function<bool()>& cancelRequested);

    // Forgets the posted requests; the converter is stopped when answers to them are still to
    // come.
    void ForgetPosted();

    // A request posted ahead, and its answer once taken.
    struct Posted {
        QStringList arguments;
        std::optional<platform::Exchange> exchange;
    };

    QString converter_;
    QString folder_;
    platform::PipedProcess process_;
    std::deque<Posted> posted_;
    int starts_ = 0;
    bool busy_ = false;
    bool inputClosed_ = false;  // NoMoreRequests: the running converter takes no request
};

}  // namespace join
