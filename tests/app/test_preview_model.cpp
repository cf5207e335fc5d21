/*
 * Tests PreviewModel, which decodes list entries through a PreviewDecoder off the GUI thread,
 * plans the join, draws a scaled composite and emits Updated. Each change bumps Generation, and
 * results overtaken by a later change are dropped. GatedDecoder and GatedMeasurer can hold their
 * work at a gate, so tests can make changes while a computation or measurement is in progress and
 * then check which results are shown. Await pumps the event loop because results reach the model
 * as events on the GUI thread. Further tests cover colour reduction in the composite,
 * QtPreviewDecoder on real files, and Form1 feeding its list and options to an open preview
 * window.
 */
#include "app/preview_model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>

#include "app/main_window.h"
#include "app/preview_window.h"
#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/gui_test_environment.h"

namespace {

// Solid pictures of set sizes, decoded only once a gate is open; records the threads it ran on.
class GatedDecoder : public app::PreviewDecoder {
  public:
    // a is 100x50 red, b is 80x70 blue, c is 120x40 green, wide is 9000x10, and anim is a 10x10
    // two-frame picture. Any other name is unreadable.
    GatedDecoder() {
        pictures = {
            {"a.gif", {QSize(100, 50), Qt::red}},   {"b.gif", {QSize(80, 70), Qt::blue}},
            {"c.gif", {QSize(120, 40), Qt::green}}, {"wide.gif", {QSize(9000, 10), Qt::gray}},
            {"anim.gif", {QSize(10, 10), Qt::red}},
        };
    }

    // Blocks while the gate is closed. waiting_ lets a test see that a decode has started, and the
    // thread and count are recorded under the mutex. The lookup then runs without the lock,
    // because pictures is not changed once decoding starts.
    std::optional<app::PreviewPicture> Decode(const QString& path) override {
        {
            QMutexLocker lock(&mutex_);
            ++waiting_;
            while (!open_) {
                opened_.wait(&mutex_);
            }
            --waiting_;
            threads_.insert(QThread::currentThread());
            ++decodes_;
        }
        const auto found = pictures.constFind(path);
        if (found == pictures.constEnd()) {
            return std::nullopt;
        }
        app::PreviewPicture picture;
        // The delays are in hundredths of a second; plays 0 loops for ever. The red first frame is
        // the image filled below, and the blue one is the only later frame.
        if (path == "anim.gif") {  // red for 10 hundredths, then blue for 20, for ever
            picture.header.frames = 2;
            picture.header.delays = {10, 20};
            picture.header.plays = 0;
            picture.laterFrames.append(QImage(10, 10, QImage::Format_RGB32));
            picture.laterFrames[0].fill(Qt::blue);
        }
        picture.header.kind = QStringLiteral("gif");
        // The header keeps the full size while the image is capped at kSide on each side, so for
        // wide.gif the header says 9000 wide but the image is at most kSide wide.
        picture.header.width = found->first.width();
        picture.header.height = found->first.height();
        picture.header.bytes = 1000;
        picture.image = QImage(std::min(found->first.width(), kSide),
                               std::min(found->first.height(), kSide), QImage::Format_RGB32);
        picture.image.fill(found->second);
        return picture;
    }

    void SetOpen(bool open) {
        QMutexLocker lock(&mutex_);
        open_ = open;
        // wakeAll releases every blocked Decode so that each rechecks open_.
        opened_.wakeAll();
    }
    int Waiting() {
        QMutexLocker lock(&mutex_);
        return waiting_;
    }
    int Decodes() {
        QMutexLocker lock(&mutex_);
        return decodes_;
    }
    QSet<QThread*> Threads() {
        QMutexLocker lock(&mutex_);
        return threads_;
    }

    QHash<QString, std::pair<QSize, QColor>> pictures;  // set before any decode

  private:
    QMutex mutex_;
    QWaitCondition opened_;
    bool open_ = true;
    int waiting_ = 0;
    int decodes_ = 0;
    QSet<QThread*> threads_;
};

// Runs events until `done` holds or 20 s have passed.
bool Await(const std::function<bool()>& done) {
    // Events are processed in 10 ms slices with a 1 ms sleep between. done is checked once more at
    // the end, so a condition that becomes true right at the 20 s limit still counts.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

class PreviewModelTest : public testing::Test {
  protected:
    // The model, declared after the decoder it may still be using when it goes.
    std::shared_ptr<GatedDecoder> decoder = std::make_shared<GatedDecoder>();
    // Declared after decoder, the model is destroyed first, while its decoder still exists.
    app::PreviewModel model{decoder};

    // Reopening the gate lets any worker still blocked in Decode finish instead of waiting for
    // ever.
    void TearDown() override { decoder->SetOpen(true); }

    // The colour of the composite at the centre of output pixel (x, y).
    QColor At(int x, int y) const {
        const app::PreviewResult& r = model.Result();
        return r.composite.pixelColor(int(x * r.scale), int(y * r.scale));
    }
};

TEST_F(PreviewModelTest, ComputesOffTheGuiThreadWhileItsEventsRun) {
    decoder->SetOpen(false);
    QSignalSpy updated(&model, &app::PreviewModel::Updated);
    // SetEntries returns while the decode is still blocked, which shows the work runs elsewhere.
    model.SetEntries({"a.gif", "b.gif"});
    // The call has returned while the decoder is held: the decoding waits on another thread, and
    // the GUI thread's events still run.
    ASSERT_TRUE(Await([&] { return decoder->Waiting() > 0; }));
    bool timerRan = false;
    // A zero timer firing proves that the GUI thread's event loop is not blocked by the held
    // decode.
    QTimer::singleShot(0, [&] { timerRan = true; });
    EXPECT_TRUE(Await([&] { return timerRan; }));
    EXPECT_TRUE(model.Busy());
    EXPECT_EQ(updated.count(), 0);

    decoder->SetOpen(true);
    ASSERT_TRUE(Await([&] { return updated.count() == 1; }));
    EXPECT_FALSE(decoder->Threads().contains(QThread::currentThread()));
    EXPECT_FALSE(model.Busy());
    ASSERT_EQ(model.Result().plan.outputs.size(), 1u);
    // Side by side, the widths add and the tallest height wins: 100 + 80 = 180 wide and max(50,
    // 70) = 70 high.
    EXPECT_EQ(model.Result().plan.outputs[0].width, 180);
    EXPECT_EQ(model.Result().composite.size(), QSize(180, 70));
    EXPECT_EQ(At(50, 25), QColor(Qt::red));
    EXPECT_EQ(At(140, 60), QColor(Qt::blue));
    EXPECT_EQ(At(50, 60), QColor::fromRgb(join::kDefaultBackground));  // below the shorter one
}

// Steps run in order on shared options. Adding c gives 100 + 80 + 120 = 300 by 70. Vertical gives
// max 120 by 50 + 70 + 40 = 160. At 50 percent that becomes 60 by 80. The same options again do
// not recompute. c alone, still vertical at 50 percent, gives 60 by 20, green.
TEST_F(PreviewModelTest, EveryChangeOfListOrderOrOptionsRecomputes) {
    QSignalSpy updated(&model, &app::PreviewModel::Updated);
    join::JoinOptions options;
    const struct {
        const char* name;
        std::function<void()> change;
        QSize size;      // of the one output
        QColor topLeft;  // the picture at the top left
        bool recomputes;
    } steps[] = {
        {"list",
         [&] {
             model.SetEntries({"a.gif", "b.gif"});
         },
         {180, 70},
         Qt::red,
         true},
        {"order",
         [&] {
             model.SetEntries({"b.gif", "a.gif"});
         },
         {180, 70},
         Qt::blue,
         true},
        {"added",
         [&] {
             model.SetEntries({"b.gif", "a.gif", "c.gif"});
         },
         {300, 70},
         Qt::blue,
         true},
        {"direction",
         [&] {
             options.direction = join::Direction::Vertical;
             model.SetOptions(options);
         },
         {120, 160},
         Qt::blue,
         true},
        {"reduction",
         [&] {
             options.reduced = true;
             options.percent = 50;
             model.SetOptions(options);
         },
         {60, 80},
         Qt::blue,
         true},
        {"the same options again", [&] { model.SetOptions(options); }, {60, 80}, Qt::blue, false},
        {"removed", [&] { model.SetEntries({"c.gif"}); }, {60, 20}, Qt::green, true},
    };
    qint64 lastEstimate = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = model.Generation();
        const int shown = int(updated.count());
        step.change();
        // Each real change raises Generation by exactly one, and setting unchanged options raises
        // it by none.
        EXPECT_EQ(model.Generation(), before + (step.recomputes ? 1 : 0));
        if (step.recomputes) {
            ASSERT_TRUE(Await([&] { return updated.count() == shown + 1; }));
        }
        const join::JoinPlan& plan = model.Result().plan;
        ASSERT_EQ(plan.outputs.size(), 1u);
        EXPECT_EQ(QSize(plan.outputs[0].width, plan.outputs[0].height), step.size);
        EXPECT_EQ(At(1, 1), step.topLeft);
        lastEstimate = plan.outputs[0].estimatedBytes;
    }
    // The colour count reaches the estimate.
    options.colors = 8;
    model.SetOptions(options);
    ASSERT_TRUE(Await([&] { return !model.Busy(); }));
    EXPECT_LT(model.Result().plan.outputs[0].estimatedBytes, lastEstimate);
}

TEST_F(PreviewModelTest, ResultsOvertakenByALaterChangeAreDropped) {
    decoder->SetOpen(false);
    QSignalSpy updated(&model, &app::PreviewModel::Updated);
    // Three changes are made while the first decode is held; only the last one, a above b stacked,
    // may be shown: max(100, 80) = 100 wide by 50 + 70 = 120 high.
    model.SetEntries({"a.gif"});
    model.SetEntries({"a.gif", "b.gif"});
    join::JoinOptions vertical;
    vertical.direction = join::Direction::Vertical;
    model.SetOptions(vertical);
    ASSERT_TRUE(Await([&] { return decoder->Waiting() > 0; }));
    decoder->SetOpen(true);
    ASSERT_TRUE(Await([&] { return !model.Busy(); }));
    // Let any straggler finish and be dropped.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(model.Result().generation, model.Generation());
    EXPECT_EQ(model.Result().composite.size(), QSize(100, 120));
}

// A measurer held at a gate, recording what it was asked to measure; it gives every output
// 1000 bytes per entry plus `extra`, or throws when `fails`.
struct GatedMeasurer {
    QMutex mutex;
    QWaitCondition opened;
    bool open = true;
    bool fails = false;
    bool otherOutputs = false;  // plans one pixel wider than the preview does
    qint64 extra = 0;
    QList<QStringList> asked;

    app::PlanMeasurer Measurer() {
        // The mutex is held for the whole call. opened.wait releases it while the gate is closed,
        // so Asked and SetOpen can run meanwhile.
        return [this](const QStringList& entries, const join::JoinOptions& options) {
            QMutexLocker lock(&mutex);
            asked.append(entries);
            while (!open) {
                opened.wait(&mutex);
            }
            if (fails) {
                throw platform::RuntimeError(platform::kFileNotFound, "no converter");
            }
            // The local decoder's gate starts open, so header reads never block. The adapter turns
            // an unknown name into a kInvalidPicture error, the way a real header source reports
            // an unreadable file.
            GatedDecoder decoder;
            class Headers : public join::HeaderSource {
              public:
                explicit Headers(GatedDecoder& d) : decoder_(d) {}
                join::PictureHeader Read(const QString& path) override {
                    const std::optional<app::PreviewPicture> p = decoder_.Decode(path);
                    if (!p) {
                        throw platform::RuntimeError(platform::kInvalidPicture, "not a picture");
                    }
                    return p->header;
                }

              private:
                GatedDecoder& decoder_;
            } headers(decoder);
            join::JoinPlan plan = join::PlanJoin(entries, options, headers);
            for (join::PlannedOutput& output : plan.outputs) {
                // For example, three entries with extra 7 give 3 * 1000 + 7 = 3007 bytes.
                output.estimatedBytes = 1000 * output.entries.size() + extra;
                output.width += otherOutputs ? 1 : 0;
            }
            return plan;
        };
    }
    void SetOpen(bool value) {
        QMutexLocker lock(&mutex);
        open = value;
        opened.wakeAll();
    }
    int Asked() {
        QMutexLocker lock(&mutex);
        return int(asked.size());
    }
};

TEST_F(PreviewModelTest, MeasuredSizesFollowTheLatestResultOneMeasurementAtATime) {
    GatedMeasurer measurer;
    measurer.extra = 7;
    model.SetMeasurer(measurer.Measurer());
    QSignalSpy updated(&model, &app::PreviewModel::Updated);
    measurer.SetOpen(false);
    model.SetEntries({"a.gif", "b.gif"});
    // The modelled result comes first, then the measurement starts and is held.
    ASSERT_TRUE(Await([&] { return updated.count() == 1 && measurer.Asked() == 1; }));
    EXPECT_FALSE(model.Result().measured);
    const qint64 modelled = model.Result().plan.outputs[0].estimatedBytes;
    // Changes while it is held: each shows its modelled result; none is measured yet.
    model.SetEntries({"a.gif"});
    ASSERT_TRUE(Await([&] { return !model.Busy() && updated.count() == 2; }));
    model.SetEntries({"a.gif", "b.gif", "c.gif"});
    ASSERT_TRUE(Await([&] { return !model.Busy() && updated.count() == 3; }));
    // Only one measurement runs at a time: the two later changes are shown with modelled sizes and
    // start no measurement of their own.
    EXPECT_EQ(measurer.Asked(), 1);
    measurer.SetOpen(true);
    // The held one is stale and dropped; the latest is measured next, the one between never.
    ASSERT_TRUE(Await([&] { return model.Result().measured; }));
    EXPECT_EQ(updated.count(), 4);
    EXPECT_EQ(model.Result().plan.outputs[0].estimatedBytes, 3007);
    // A modelled estimate for a and b that differs from 2007 shows the figures differ, so the
    // measured number could not be mistaken for the modelled one.
    EXPECT_NE(modelled, 2007);
    EXPECT_EQ(measurer.asked,
              (QList<QStringList>{{"a.gif", "b.gif"}, {"a.gif", "b.gif", "c.gif"}}));
}

TEST_F(PreviewModelTest, AMeasurementThatFailsOrDisagreesLeavesTheModelledSizes) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "fails" : "other outputs");
        GatedMeasurer measurer;
        measurer.fails = fails;
        measurer.otherOutputs = !fails;
        // A fresh model and measurer are used for each case; the measurer is declared first, so
        // the model goes before it.
        app::PreviewModel own(decoder);
        own.SetMeasurer(measurer.Measurer());
        own.SetEntries({"a.gif", "c.gif"});
        ASSERT_TRUE(Await([&] { return !own.Busy() && measurer.Asked() == 1; }));
        const qint64 modelled = own.Result().plan.outputs[0].estimatedBytes;
        // The pool wait, event processing and 50 ms pause give any retry time to happen before the
        // count is checked.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QThread::msleep(50);
        QCoreApplication::processEvents();
        // Tried once, not again and again.
        EXPECT_EQ(measurer.Asked(), 1);
        EXPECT_FALSE(own.Result().measured);
        EXPECT_EQ(own.Result().plan.outputs[0].estimatedBytes, modelled);
    }
}

TEST_F(PreviewModelTest, MarksWherePartsAreCutAndSkipsUnreadableEntries) {
    QSignalSpy updated(&model, &app::PreviewModel::Updated);
    // The entries are wide, a, gone and wide; gone.gif is unreadable and reported as entry 3,
    // counted from 1.
    model.SetEntries({"wide.gif", "a.gif", "gone.gif", "wide.gif"});
    ASSERT_TRUE(Await([&] { return updated.count() == 1; }));
    const app::PreviewResult& r = model.Result();
    ASSERT_EQ(r.plan.outputs.size(), 2u);
    ASSERT_EQ(r.plan.unreadable.size(), 1u);
    EXPECT_EQ(r.plan.unreadable[0].entry, 3);
    EXPECT_LE(std::max(r.composite.width(), r.composite.height()),
              app::PreviewModel::kCompositeSide);
    // The plan has two outputs: wide with a (9100 x 50), and wide alone. Their total span of 9000
    // + 100 + 9000 = 18100 pixels is scaled to 1600, and the cut after the first part falls at
    // lround(9100 * 1600 / 18100) = 804, running down the whole composite.
    EXPECT_DOUBLE_EQ(r.scale, 1600.0 / 18100.0);
    ASSERT_EQ(r.cuts.size(), 1);
    const int x = int(std::lround(9100 * r.scale));
    EXPECT_EQ(r.cuts[0], QLine(x, 0, x, r.composite.height() - 1));
    EXPECT_TRUE(
        app::PreviewSummary(r.plan).startsWith("2 parts, up to 9100 x 50 pixels, 1 frame, about "));
    EXPECT_TRUE(app::PreviewSummary(r.plan).endsWith("; 1 cannot be read"));
}

TEST_F(PreviewModelTest, UnchangedFilesAreDecodedOnce) {
    QSignalSpy updated(&model, &app::PreviewModel::Updated);
    model.SetEntries({"a.gif", "b.gif"});
    ASSERT_TRUE(Await([&] { return updated.count() == 1; }));
    const int decodes = decoder->Decodes();
    // Reordering and repeating already decoded files triggers no new decode.
    model.SetEntries({"b.gif", "a.gif", "a.gif"});
    ASSERT_TRUE(Await([&] { return updated.count() == 2; }));
    EXPECT_EQ(decoder->Decodes(), decodes);
}

TEST_F(PreviewModelTest, KeptAnimationsPlayInThePreviewWindow) {
    QSignalSpy updated(&model, &app::PreviewModel::Updated);
    model.SetEntries({"anim.gif", "c.gif"});
    ASSERT_TRUE(Await([&] { return updated.count() == 1; }));
    // Without keepAnimations, frames stays empty and the composite shows only each picture's first
    // frame.
    EXPECT_TRUE(model.Result().frames.isEmpty());  // animations not kept: the first frame only

    join::JoinOptions options;
    options.keepAnimations = true;
    model.SetOptions(options);
    ASSERT_TRUE(Await([&] { return updated.count() == 2; }));
    const app::PreviewResult& r = model.Result();
    ASSERT_EQ(r.frames.size(), 2);
    // The hundredths from the header become milliseconds, 10 and 20 giving 100 and 200. c at (60,
    // 20), which spans x 10 to 129, shows the still picture copied into every frame.
    EXPECT_EQ(r.delays, (QList<int>{100, 200}));
    EXPECT_EQ(r.plan.outputs[0].frames, 2);
    EXPECT_EQ(r.frames[0].pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(r.frames[1].pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(r.frames[1].pixelColor(60, 20), QColor(Qt::green));  // the still picture stays

    app::PreviewWindow window(model);
    window.show();
    EXPECT_EQ(window.ShownFrame(), 0);
    // The window steps to frame 1 after the first delay and, since plays is 0, wraps back to 0.
    EXPECT_TRUE(Await([&] { return window.ShownFrame() == 1; }));
    EXPECT_TRUE(Await([&] { return window.ShownFrame() == 0; }));  // and round again
}

// A smooth gradient of many colours: only the colour count decides how many the preview shows.
class GradientDecoder : public app::PreviewDecoder {
  public:
    std::optional<app::PreviewPicture> Decode(const QString&) override {
        app::PreviewPicture picture;
        picture.header.kind = QStringLiteral("gif");
        picture.header.width = 200;
        picture.header.height = 100;
        picture.header.bytes = 20000;
        picture.image = QImage(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                picture.image.setPixel(x, y, qRgb(x, 2 * y, (x + y) / 2));
            }
        }
        return picture;
    }
};

// Converting to ARGB32 first turns indexed or other formats into plain per-pixel values before
// counting them.
QSet<QRgb> ColoursOf(const QImage& image) {
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            colours.insert(argb.pixel(x, y));
        }
    }
    return colours;
}

// The preview shows the colours the result will have: at most the colour count of a GIF, dithered
// when asked (the neighbours of a flat area then differ), every colour of a PNG.
TEST(PreviewColours, TheCompositeHasTheColoursOfTheResult) {
    join::JoinOptions eight;
    eight.colors = 8;
    join::JoinOptions dithered = eight;
    dithered.dither = true;
    join::JoinOptions png;
    png.format = join::OutputFormat::Png;
    const struct {
        const char* name;
        join::JoinOptions options;
        int most;   // distinct colours at most
        int least;  // and at least
    } cases[] = {
        {"256 colours", {}, 256, 100},
        {"8 colours", eight, 8, 2},
        {"8 colours, dithered", dithered, 8, 2},
        {"PNG", png, 200 * 100, 1000},
    };
    // The undithered 8-colour image is kept so that the dithered case, which comes after it in the
    // table, can be shown to differ from it.
    QImage plain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::PreviewModel model(std::make_shared<GradientDecoder>());
        QSignalSpy updated(&model, &app::PreviewModel::Updated);
        model.SetOptions(c.options);
        model.SetEntries({"g.gif"});
        ASSERT_TRUE(Await([&] { return updated.count() >= 1 && !model.Busy(); }));
        const QImage& composite = model.Result().composite;
        ASSERT_EQ(composite.size(), QSize(200, 100));
        const int colours = int(ColoursOf(composite).size());
        EXPECT_LE(colours, c.most);
        EXPECT_GE(colours, c.least);
        if (c.options == eight) {
            plain = composite.convertToFormat(QImage::Format_ARGB32);
        } else if (c.options == dithered) {
            EXPECT_NE(composite.convertToFormat(QImage::Format_ARGB32), plain);
        }
    }
}

// QtPreviewDecoder gives the real header and a picture for a file it can read, and nothing for bad
// content, a missing file or a directory.
TEST(QtPreviewDecoder, ReadsHeadersAndAReducedPictureOrNothing) {
    app::QtPreviewDecoder decoder;
    const QString samples = qEnvironmentVariable("BRINDLEMARK_SOURCE_DIR") + "/resources/Samples/";
    const std::optional<app::PreviewPicture> picture = decoder.Decode(samples + "balloons.gif");
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->header.kind, "gif");
    EXPECT_EQ(QSize(picture->header.width, picture->header.height), QSize(180, 180));
    EXPECT_EQ(picture->header.frames, 1);
    // bytes is the size of the file on disk.
    EXPECT_EQ(picture->header.bytes, QFileInfo(samples + "balloons.gif").size());
    EXPECT_EQ(picture->image.size(), QSize(180, 180));

    QTemporaryDir dir;
    QFile notes(dir.filePath("notes.gif"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    QImage large(1000, 500, QImage::Format_RGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(dir.filePath("large.png")));
    EXPECT_FALSE(decoder.Decode(dir.filePath("notes.gif")).has_value());
    EXPECT_FALSE(decoder.Decode(dir.filePath("gone.gif")).has_value());
    EXPECT_FALSE(decoder.Decode(dir.path()).has_value());
    const std::optional<app::PreviewPicture> reduced = decoder.Decode(dir.filePath("large.png"));
    ASSERT_TRUE(reduced.has_value());
    EXPECT_EQ(reduced->header.kind, "png");
    EXPECT_EQ(QSize(reduced->header.width, reduced->header.height), QSize(1000, 500));
    // The header keeps 1000x500, while the image is reduced with its aspect ratio kept, here to
    // 256x128.
    EXPECT_EQ(reduced->image.size(), QSize(256, 128));
}

// The window's Preview button opens the preview, which then follows the list and the options.
TEST(PreviewInTheWindow, FollowsTheListAndTheOptions) {
    platform::ScriptedDialogs dialogs;
    app::Form1 form(dialogs);
    auto decoder = std::make_shared<GatedDecoder>();
    // The gated decoder starts open, so the window's preview computes at once.
    form.SetPreviewDecoder(decoder);
    form.show();
    ASSERT_EQ(form.PreviewButton()->text(), "Preview");
    form.PreviewButton()->click();
    // The Preview button creates a separate top-level window, and PreviewState exposes the model
    // behind it.
    ASSERT_NE(form.Preview(), nullptr);
    EXPECT_TRUE(form.Preview()->isVisible());
    EXPECT_TRUE(form.Preview()->isWindow());
    app::PreviewModel& model = *form.PreviewState();
    // A Generation above 0 means at least one change has reached the model, and not Busy means its
    // result is in.
    const auto settled = [&] { return model.Generation() > 0 && !model.Busy(); };

    form.List().Append("a.gif");
    form.List().Append("b.gif");
    ASSERT_TRUE(Await([&] {
        return settled() && model.Result().plan.outputs.size() == 1 &&
               model.Result().plan.outputs[0].entries.size() == 2;
    }));
    EXPECT_EQ(model.Result().plan.outputs[0].width, 180);
    EXPECT_TRUE(form.Preview()->SummaryText().startsWith("180 x 70 pixels, 1 part, 1 frame"));

    // Option 2 stacks the pictures: max(100, 80) = 100 by 50 + 70 = 120.
    form.Option(2)->click();  // stacked
    ASSERT_TRUE(Await([&] { return settled() && model.Result().plan.outputs[0].width == 100; }));
    EXPECT_EQ(model.Result().plan.outputs[0].height, 120);

    // Remove(1) removes a, the first entry, leaving b at 80 by 70.
    form.List().Remove(1);
    ASSERT_TRUE(Await([&] { return settled() && model.Result().plan.outputs[0].width == 80; }));
    EXPECT_TRUE(form.Preview()->SummaryText().startsWith("80 x 70 pixels"));
}

// With real pictures the window's preview goes on to the size the batch command's plan gives,
// measured by the converter, and says it beneath the picture.
TEST(PreviewInTheWindow, SaysTheMeasuredSize) {
    // Real samples are used: the first two GIFs in name order from the test binary directory.
    const QString samples = qEnvironmentVariable("BRINDLEMARK_TEST_BIN") + "/Samples";
    const QStringList files = QDir(samples).entryList({"*.gif"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 2);
    platform::ScriptedDialogs dialogs;
    app::Form1 form(dialogs);
    form.show();
    form.PreviewButton()->click();
    app::PreviewModel& model = *form.PreviewState();
    QStringList entries;
    for (const QString& file : files.mid(0, 2)) {
        entries.append(samples + "/" + file);
        form.List().Append(entries.back());
    }
    ASSERT_TRUE(Await([&] { return model.Result().measured && !model.Busy(); }));
    join::ConverterHeaderSource converter;
    // The same plan is computed directly, with the converter as both header source and measurer,
    // and the model's measured estimate must equal it.
    const join::JoinPlan plan = join::PlanJoin(entries, join::JoinOptions(), converter, &converter);
    ASSERT_EQ(plan.outputs.size(), 1u);
    EXPECT_EQ(model.Result().plan.outputs[0].estimatedBytes, plan.outputs[0].estimatedBytes);
    EXPECT_TRUE(form.Preview()->SummaryText().contains(
        QStringLiteral("about %1 KB").arg((plan.outputs[0].estimatedBytes + 512) / 1024)));
}

}  // namespace
