// One converter process for a whole job: with the real converter every request gives what one
// converter run gives (files, reasons naming the user's file), in one process; with a stand-in
// that dies, hangs or talks nonsense, the request at fault fails alone and the next one gets a
// fresh converter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>
#include <vector>

#include "join/converter.h"
#include "join/converter_session.h"
#include "platform/runtime_error.h"
#include "test_support.h"

namespace {

#ifdef Q_OS_WIN
constexpr bool kProcessSignals = false;
#else
constexpr bool kProcessSignals = true;
#endif

QString RealConverter() {
    return jointest::TestBin() + "/nconvert";
}

// The description a request throws, or "" when it succeeds.
QString SessionFailure(join::ConverterSession& session, const QStringList& arguments,
                       const QString& shown) {
    try {
        EXPECT_TRUE(session.Convert(arguments, shown));
        return QString();
    } catch (const platform::RuntimeError& e) {
        return e.description();
    }
}

QString SingleRunFailure(const QStringList& arguments, const QString& shown) {
    try {
        EXPECT_TRUE(join::RunConverter(RealConverter(), arguments, shown));
        return QString();
    } catch (const platform::RuntimeError& e) {
        return e.description();
    }
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RealConverterSession : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(single.isValid());
        ASSERT_TRUE(batch.isValid());
    }
    // The same file in both folders.
    void BothHold(const std::function<void(const QString& folder)>& make) {
        make(single.path());
        make(batch.path());
    }

    QTemporaryDir single;
    QTemporaryDir batch;
};

// Conversions and failures of many kinds, all through one process, read exactly as single runs.
TEST_F(RealConverterSession, EveryRequestAsOneConverterRunGivesIt) {
    BothHold([](const QString& folder) {
        ASSERT_TRUE(jointest::MakeSolidGif(40, 30, Qt::red, folder + "/entry-1.gif"));
        QFile text(folder + "/entry-2.gif");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("just some text");
        text.close();
        ASSERT_TRUE(jointest::MakeSolidGif(40, 30, Qt::blue, folder + "/entry-3.gif"));
        QFile::resize(folder + "/entry-3.gif", QFileInfo(folder + "/entry-3.gif").size() - 20);
        QDir().mkpath(folder + "/entry-4.gif");
        ASSERT_TRUE(jointest::MakeSolidGif(4, 3, Qt::green, folder + "/entry-5.gif"));
        QDir().mkpath(folder + "/entry-5.bmp");
        QImage composite(70, 20, QImage::Format_RGB32);
        composite.fill(QColor(10, 120, 240));
        ASSERT_TRUE(composite.save(folder + "/joined.bmp", "BMP"));
    });
    const QString shown = "/pictures/holiday \"one\".gif";
    const QStringList requests[] = {
        join::BitmapArguments("entry-1.gif"),
        join::BitmapArguments("entry-2.gif"),
        join::BitmapArguments("entry-3.gif"),
        join::BitmapArguments("entry-4.gif"),
        join::BitmapArguments("entry-5.gif"),
        join::BitmapArguments("entry-6.gif"),
        join::GifArguments(join::ConverterOptions(true, true, 16), "joined.bmp"),
    };
    join::ConverterSession session(RealConverter(), batch.path());
    int failures = 0;
    for (const QStringList& request : requests) {
        SCOPED_TRACE(request.join(' ').toStdString());
        QStringList inSingle = request;
        inSingle.last() = single.filePath(request.last());
        QStringList inBatch = request;
        inBatch.last() = batch.filePath(request.last());
        const QString expected = SingleRunFailure(inSingle, shown);
        QString actual = SessionFailure(session, inBatch, shown);
        actual.replace(batch.path(), single.path());
        EXPECT_EQ(actual, expected);
        failures += expected.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(failures, 5);
    EXPECT_EQ(session.Starts(), 1);
    for (const char* name : {"entry-1.bmp", "joined.gif"}) {
        EXPECT_FALSE(Bytes(single.filePath(name)).isEmpty()) << name;
        EXPECT_EQ(Bytes(batch.filePath(name)), Bytes(single.filePath(name))) << name;
    }
    EXPECT_EQ(QDir(batch.path()).entryList(), QDir(single.path()).entryList());
}

TEST_F(RealConverterSession, InfoDescribesThePictureFromItsHeaders) {
    ASSERT_TRUE(jointest::MakeSolidGif(41, 29, Qt::red, batch.filePath("entry-1.gif")));
    QImage picture(13, 7, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    ASSERT_TRUE(picture.save(batch.filePath("entry-2.gif"), "PNG"));  // named .gif, a PNG inside

    join::ConverterSession session(RealConverter(), batch.path());
    const struct {
        const char* file;
        const char* kind;
        int width, height;
        QList<int> delays;
    } cases[] = {{"entry-1.gif", "gif", 41, 29, {10}}, {"entry-2.gif", "png", 13, 7, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<join::PictureHeader> header =
            session.Info(batch.filePath(c.file), "/p/a.gif");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->kind, c.kind);
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        EXPECT_EQ(header->frames, 1);
        EXPECT_EQ(header->delays, c.delays);
        EXPECT_EQ(header->plays, 1);
        EXPECT_EQ(header->bytes, QFileInfo(batch.filePath(c.file)).size());
    }
    try {
        session.Info(batch.filePath("entry-3.gif"), "/p/c.gif");
        ADD_FAILURE() << "no error for a missing file";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.description(), "File not found: /p/c.gif");
    }
    EXPECT_EQ(session.Starts(), 1);
}

// A path with a newline reaches the converter whole, and its reason still names the user's file.
TEST_F(RealConverterSession, AnyCharacterInAPath) {
    QString folder = batch.path() + "/a \"quoted\"\nfolder; $(x)";
    QString name = "/it's\there";
    QString unknown = "File not found";  // why a missing name with a newline cannot be read
    if (!QDir().mkpath(folder)) {
        // This file system takes no quotation mark, newline or tab in a name (Windows): the
        // picture's path has the other characters that need care; the missing one below still
        // has a newline.
        folder = batch.path() + "/a folder; $(x) & %PATH%";
        name = "/it's here";
        unknown = "Cannot open file: Invalid name";
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    ASSERT_TRUE(jointest::MakeSolidGif(3, 2, Qt::red, folder + name + ".gif"));
    join::ConverterSession session(RealConverter(), batch.path());
    EXPECT_EQ(SessionFailure(session, join::BitmapArguments(folder + name + ".gif"), "/p/x"), "");
    EXPECT_TRUE(QFileInfo(folder + name + ".bmp").isFile());
    EXPECT_EQ(SessionFailure(session, join::BitmapArguments(folder + "/no\nsuch.gif"), "/p/y.gif"),
              unknown + ": /p/y.gif");
}

TEST(ConverterSession, AConverterThatCannotStartIsReportedAsSuch) {
    QTemporaryDir dir;
    const QString missing = dir.path() + "/no such/nconvert";
    join::ConverterSession session(missing, dir.path());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            session.Convert(join::BitmapArguments(dir.filePath("entry-1.gif")), "/p/x.gif");
            ADD_FAILURE() << "no error";
        } catch (const join::ConverterNotStarted& e) {
            EXPECT_EQ(e.description(), "File not found: " + missing);
        }
    }
    EXPECT_EQ(session.Starts(), 0);
}

// A stand-in converter in batch mode (converter_stand_in.cpp, built beside this test): it answers
// "ok" and notes each start in starts.txt, but dies, exits, hangs or answers nonsense when the
// request names such a file.
class StandIn : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        program = QCoreApplication::applicationDirPath() + "/converter-stand-in";
    }
    int Starts() const { return int(Bytes(dir.filePath("starts.txt")).count("start")); }
    // What the request about `name` comes to: "" when it succeeded, else the error's text.
    QString Outcome(join::ConverterSession& session, const QString& name) {
        try {
            EXPECT_TRUE(session.Convert(join::InfoArguments(name), "/pictures/" + name));
            return QString();
        } catch (const platform::RuntimeError& e) {
            return e.description();
        }
    }

    QTemporaryDir dir;
    QString program;
};

struct Step {
    const char* name;
    const char* outcome;
    int starts;  // converter processes started once the request is answered
};

TEST_F(StandIn, ADeadConverterFailsItsRequestAloneAndIsStartedAfresh) {
    join::ConverterSession session(program, dir.path());
    // Where a process can die by a signal, and where it cannot (Windows).
    const std::vector<Step> withSignals = {
        {"a.gif", "", 1},
        {"b.gif", "", 1},
        {"segfault.gif", "The converter stopped unexpectedly (signal 11): /pictures/segfault.gif",
         1},
        {"c.gif", "", 2},
        {"killed.gif", "The converter stopped unexpectedly (signal 9): /pictures/killed.gif", 2},
        {"exits.gif", "The converter stopped unexpectedly (exit status 3): /pictures/exits.gif", 3},
        {"nonsense.gif",
         "The converter gave an answer this program does not understand: /pictures/nonsense.gif",
         4},
        {"d.gif", "", 5},
        {"e.gif", "", 5},
    };
    const std::vector<Step> withoutSignals = {
        {"a.gif", "", 1},
        {"b.gif", "", 1},
        {"exits.gif", "The converter stopped unexpectedly (exit status 3): /pictures/exits.gif", 1},
        {"c.gif", "", 2},
        {"nonsense.gif",
         "The converter gave an answer this program does not understand: /pictures/nonsense.gif",
         2},
        {"d.gif", "", 3},
        {"e.gif", "", 3},
    };
    for (const Step& step : kProcessSignals ? withSignals : withoutSignals) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(Outcome(session, step.name), step.outcome);
        EXPECT_EQ(session.Starts(), step.starts);
        EXPECT_EQ(Starts(), step.starts);
    }
}

TEST_F(StandIn, AfterTheLastRequestTheConverterEndsAndALaterOneStartsAfresh) {
    join::ConverterSession session(program, dir.path());
    EXPECT_EQ(Outcome(session, "a.gif"), "");
    session.NoMoreRequests();
    // Nothing posted now reaches the closed converter; the request is served by a fresh one.
    session.Post(join::InfoArguments("b.gif"));
    EXPECT_EQ(Outcome(session, "b.gif"), "");
    EXPECT_EQ(session.Starts(), 2);
    EXPECT_EQ(Starts(), 2);
    EXPECT_EQ(Outcome(session, "c.gif"), "");
    EXPECT_EQ(session.Starts(), 2);
}

TEST_F(StandIn, ACancelStopsAWaitAtOnceAndTheNextRequestIsServed) {
    join::ConverterSession session(program, dir.path());
    QElapsedTimer clock;
    clock.start();
    int asked = 0;
    EXPECT_FALSE(session.Convert(join::InfoArguments("hangs.gif"), "/p/hangs.gif",
                                 [&] { return ++asked >= 3; }));
    EXPECT_GE(asked, 3);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(Outcome(session, "next.gif"), "");
    EXPECT_EQ(session.Starts(), 2);
    // A cancel asked before anything is sent sends nothing.
    EXPECT_FALSE(session.Convert(join::InfoArguments("a.gif"), "/p/a.gif", [] { return true; }));
    EXPECT_EQ(session.Starts(), 2);
}

TEST_F(StandIn, PendingEventsRunWhileItWaitsButCannotSendAnotherRequest) {
    join::ConverterSession session(program, dir.path());
    bool delivered = false;
    QTimer::singleShot(0, [&] {
        delivered = true;
        EXPECT_THROW(session.Convert(join::InfoArguments("b.gif"), "/p/b.gif"), std::logic_error);
    });
    EXPECT_EQ(Outcome(session, "pauses.gif"), "");
    EXPECT_TRUE(delivered);
    EXPECT_EQ(Outcome(session, "c.gif"), "");
    EXPECT_EQ(session.Starts(), 1);
}

// Requests posted ahead are answered to whoever asks for them, whatever is asked in between, and
// survive neither a converter that dies nor a cancel.
TEST_F(StandIn, PostedRequestsAreAnsweredToTheirOwnAskers) {
    // "post NAME" posts a request; "ask NAME" asks for it (or sends it afresh): its answer is the
    // width of "w<n>.gif", or -1 when it fails; "cancel" asks for hangs.gif and cancels the wait.
    struct Case {
        const char* name;
        std::vector<const char*> steps;
        std::vector<int> answers;  // of the asks, in order
        int starts;
    };
    std::vector<Case> cases = {
        {"posted before it runs: nothing is sent ahead", {"post w1", "ask w1"}, {1}, 1},
        {"asked in the posted order",
         {"ask w0", "post w1", "post w2", "ask w1", "ask w2"},
         {0, 1, 2},
         1},
        {"asked in the other order",
         {"ask w0", "post w1", "post w2", "ask w2", "ask w1"},
         {0, 2, 1},
         1},
        {"another request between", {"ask w0", "post w1", "ask w9", "ask w1"}, {0, 9, 1}, 1},
        {"never asked for", {"ask w0", "post w1", "ask w2", "ask w3"}, {0, 2, 3}, 1},
        {"a cancel forgets what was posted",
         {"ask w0", "post w1", "cancel", "ask w1", "ask w2"},
         {0, 1, 2},
         2},
    };
    if (kProcessSignals) {
        cases.push_back(
            {"a posted request dies: what was posted after it is sent afresh",
             {"ask w0", "post w1", "post segfault", "post w3", "ask w1", "ask segfault", "ask w3"},
             {0, 1, -1, 3},
             2});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        join::ConverterSession session(program, folder.path());
        std::vector<int> answers;
        for (const QString step : c.steps) {
            const QString name = step.section(' ', 1) + (step.contains(' ') ? ".gif" : "");
            if (step.startsWith("post")) {
                session.Post(join::InfoArguments(name));
            } else if (step == "cancel") {
                int asked = 0;
                EXPECT_FALSE(
                    session.Info("hangs.gif", "/p/hangs.gif", [&] { return ++asked >= 2; }));
            } else {
                try {
                    answers.push_back(session.Info(name, "/p/" + name).value().width);
                } catch (const platform::RuntimeError&) {
                    answers.push_back(-1);
                }
            }
        }
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(session.Starts(), c.starts);
    }
}

TEST(PictureHeader, MalformedFieldsAreRefused) {
    const join::PictureHeader header = join::ParsePictureHeader(
        "kind=gif width=3 height=2 frames=2 delays=10,20 plays=0 bytes=99 later=x", "/p/a.gif");
    EXPECT_EQ(header.kind, "gif");
    EXPECT_EQ(header.width, 3);
    EXPECT_EQ(header.height, 2);
    EXPECT_EQ(header.frames, 2);
    EXPECT_EQ(header.delays, (QList<int>{10, 20}));
    EXPECT_EQ(header.plays, 0);
    EXPECT_EQ(header.bytes, 99);
    for (const char* fields :
         {"", "kind=gif width=3 height=2 frames=1", "kind=png width=x height=2 frames=1 bytes=9",
          "kind=gif width=3 height=2 frames=1 delays=10,,5 bytes=9",
          "kind=png width=3  height=2 frames=1 bytes=9", "nonsense"}) {
        SCOPED_TRACE(fields);
        try {
            join::ParsePictureHeader(fields, "/p/a.gif");
            ADD_FAILURE() << "accepted";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.description(),
                      "The converter gave an answer this program does not understand: /p/a.gif");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
