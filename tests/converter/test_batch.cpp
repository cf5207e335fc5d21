// nconvert -batch: every command answered as its single-shot form does it (same files, same
// fields, same reasons), any byte in a path passing unharmed, malformed requests answered with an
// error while the requests after them are still served, and the end of input ending the process.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/converter/converter_test_support.h"
#include "tests/converter/gif_fixture.h"

using namespace converter_test;

namespace {

QString Converter() {
    return qEnvironmentVariable("BRINDLEMARK_TEST_BIN") + "/nconvert";
}

// A request as the format defines it: "<length>:<bytes>," for each argument, then a newline.
QByteArray Request(const QList<QByteArray>& args) {
    QByteArray request;
    for (const QByteArray& arg : args) {
        request += QByteArray::number(arg.size()) + ':' + arg + ',';
    }
    return request + '\n';
}

struct BatchRun {
    int exitCode = -1;
    QList<QByteArray> answers;  // one a line, without the newline
    QByteArray rest;            // anything after the last newline
};

BatchRun RunBatch(const QByteArray& input) {
    QProcess process;
    process.start(Converter(), {"-batch"});
    BatchRun run;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "nconvert did not start";
        return run;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "nconvert -batch did not end at the end of its input";
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    QByteArray out = process.readAllStandardOutput();
    const qsizetype end = out.lastIndexOf('\n') + 1;
    run.rest = out.mid(end);
    out.truncate(end);
    run.answers = out.split('\n');
    run.answers.removeLast();
    return run;
}

// The single-shot form's result put as a batch answer: "ok [fields]" or "error <first line of
// standard error>".
QByteArray SingleShotAnswer(const QStringList& args) {
    QProcess process;
    process.start(Converter(), args);
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "nconvert did not run";
        return {};
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        const QByteArray fields = process.readAllStandardOutput().trimmed();
        return fields.isEmpty() ? QByteArray("ok") : "ok " + fields;
    }
    QByteArray line = process.readAllStandardError().split('\n').first();
    if (line.endsWith('\r')) {
        line.chop(1);  // Windows writes the error stream in text mode
    }
    return "error " + line;
}

// Every file under a folder with its bytes, by relative path.
QMap<QString, QByteArray> Contents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents.insert(QDir(folder).relativeFilePath(path), ReadBytes(path));
    }
    return contents;
}

void MakeInputs(const QString& folder) {
    const std::vector<QRgb> palette = {qRgb(230, 20, 20), qRgb(20, 200, 40), qRgb(30, 40, 220),
                                       qRgb(250, 250, 250)};
    Fixture animation{9, 7, palette, {}, 2};
    for (int i = 0; i < 3; ++i) {
        animation.frames.push_back(
            PatternFrame(0, 0, 9, 7, [i](int x, int y) { return (x + y + i) % 4; }));
        animation.frames.back().delay = 5 * i;
    }
    WriteBytes(folder + "/anim.gif", WriteFixture(animation));
    ASSERT_TRUE(PhotoLike(40, 30).save(folder + "/photo.bmp", "BMP"));
    ASSERT_TRUE(PhotoLike(31, 17).save(folder + "/second.bmp", "BMP"));
    WriteBytes(folder + "/notes.gif", "just some text");
}

// The same commands, one process each and all in one batch process, on two copies of the same
// inputs: the same answers and the same files.
TEST(Batch, EveryCommandAsItsSingleShotForm) {
    const QStringList commands[] = {
        {"-out", "bmp", "anim.gif"},
        {"-out", "gif", "-dither", "-colors", "8", "photo.bmp"},
        {"-out", "gif", "-i", "-colors", "216", "second.bmp"},
        {"-out", "png", "photo.bmp"},
        {"-out", "frames", "anim.gif"},
        {"-out", "gif", "-colors", "16", "-frames", "anim.frames/frames.txt"},
        {"-info", "anim.gif"},
        {"-info", "photo.bmp"},
        {"-out", "bmp", "notes.gif"},
        {"-out", "bmp", "missing.gif"},
        {"-info", "missing.gif"},
        {"-out", "jpg", "photo.bmp"},
        {"-out", "bmp", "-dither", "anim.gif"},
    };
    QTemporaryDir single;
    QTemporaryDir batch;
    MakeInputs(single.path());
    MakeInputs(batch.path());

    QList<QByteArray> expected;
    QByteArray requests;
    for (const QStringList& command : commands) {
        QStringList inSingle = command;
        inSingle.last() = single.filePath(command.last());
        expected.append(SingleShotAnswer(inSingle));
        QList<QByteArray> inBatch;
        for (const QString& arg : command.mid(0, command.size() - 1)) {
            inBatch.append(arg.toUtf8());
        }
        inBatch.append(batch.filePath(command.last()).toUtf8());
        requests += Request(inBatch);
    }
    const BatchRun run = RunBatch(requests);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.rest, QByteArray());
    ASSERT_EQ(run.answers.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(commands[i].join(' ').toStdString());
        QByteArray answer = run.answers[i];
        answer.replace(batch.path().toUtf8(), single.path().toUtf8());
        EXPECT_EQ(answer.toStdString(), expected[i].toStdString());
    }
    // The answers are what these commands give, not just alike in both forms.
    EXPECT_TRUE(run.answers[0] == "ok");
    EXPECT_TRUE(
        run.answers[6].startsWith("ok kind=gif width=9 height=7 frames=3 delays=10,5,10 "
                                  "plays=3 bytes="));
    EXPECT_TRUE(run.answers[9].endsWith("/missing.gif: file not found"));
    EXPECT_EQ(run.answers[11], "error nconvert: unknown output format \"jpg\"");

    const QMap<QString, QByteArray> written = Contents(batch.path());
    EXPECT_EQ(written, Contents(single.path()));
    for (const char* name : {"anim.bmp", "photo.gif", "second.gif", "photo.png",
                             "anim.frames/frame-00003.bmp", "anim.frames/frames.gif"}) {
        EXPECT_TRUE(written.contains(name)) << name;
    }
    EXPECT_EQ(LoadWithQt(batch.filePath("second.gif")).size(), QSize(31, 17));
}

// Paths holding blanks, quotes, a newline, a byte that is not UTF-8, and names that look like
// options: each reaches the converter byte for byte.
TEST(Batch, AnyByteInAPathPassesUnharmed) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
#ifdef Q_OS_WIN
    // Windows allows no `"`, line break, `:` or `\\` in a file name, and the narrow file calls
    // below would spell any other byte beyond ASCII in the ANSI code page, not as the converter
    // reads it.
    const std::string stems[] = {"two  blanks", "a 'quoted' name", "-out", "5;x,%TEMP%"};
#else
    const std::string stems[] = {
        "two  blanks", "a \"quoted\" 'name'", "new\nline", "caf\xe9 latin-1", "-out",
        "5:x,",        "back\\slash"};
#endif
    const QByteArray gif = BuildGif("GIF89a", 3, 2, {qRgb(9, 9, 9), qRgb(200, 100, 0)},
                                    {GifFrame{0, 0, 3, 2, false, {}, {0, 1, 0, 1, 0, 1}}});
    QByteArray requests;
    for (const std::string& stem : stems) {
        std::ofstream(folder + stem + ".gif", std::ios::binary).write(gif.constData(), gif.size());
        requests += Request({"-out", "bmp", QByteArray::fromStdString(folder + stem + ".gif")});
    }
    const std::string missing = folder + "no\nsuch\rfile.gif";
    requests += Request({"-out", "bmp", QByteArray::fromStdString(missing)});

    const BatchRun run = RunBatch(requests);
    ASSERT_EQ(run.answers.size(), std::size(stems) + 1);
    for (std::size_t i = 0; i < std::size(stems); ++i) {
        SCOPED_TRACE(stems[i]);
        EXPECT_EQ(run.answers[static_cast<qsizetype>(i)], "ok");
        const std::filesystem::path bitmap(folder + stems[i] + ".bmp");
        ASSERT_TRUE(std::filesystem::is_regular_file(bitmap));
        // Qt opens only names it can spell, so the bitmap is read through a copy.
        std::filesystem::copy_file(bitmap, folder + "copy.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(LoadWithQt(QString::fromStdString(folder + "copy.bmp")).pixel(1, 0),
                  qRgb(200, 100, 0));
        std::filesystem::remove(folder + "copy.bmp");
    }
    // The reason stays on one line: control characters in the path show as "?".
#ifdef Q_OS_WIN
    // Windows refuses such a name outright, in its own words.
    EXPECT_TRUE(run.answers.last().startsWith(
        QByteArray::fromStdString("error nconvert: " + folder + "no?such?file.gif: cannot open")))
        << run.answers.last().toStdString();
#else
    EXPECT_EQ(run.answers.last().toStdString(),
              "error nconvert: " + folder + "no?such?file.gif: file not found");
#endif
}

// Each malformed request gets an error answer; the valid request after it is still served.
TEST(Batch, MalformedRequestsAreAnsweredAndSkipped) {
    QTemporaryDir dir;
    const QByteArray picture = dir.filePath("p.bmp").toUtf8();
    ASSERT_TRUE(PhotoLike(5, 4).save(dir.filePath("p.bmp"), "BMP"));
    QByteArray tooMany;
    for (int i = 0; i < 65; ++i) {
        tooMany += "1:x,";
    }
    const struct {
        const char* name;
        QByteArray request;
        const char* reason;
    } cases[] = {
        {"empty line", "\n", "empty request"},
        {"no length", "x:abc,\n", "an argument must start with its length and \":\""},
        {"blank separated", "5:-info 5:p.bmp\n", "an argument must end with \",\""},
        {"length too short", "3:-info,\n", "an argument must end with \",\""},
        {"text after the fields", "5:-info,junk\n",
         "an argument must start with its length and \":\""},
        {"nul byte", QByteArray("10:p.bmp\0.gif,\n", 15), "an argument holds a NUL byte"},
        {"too long", "123456789:x,\n", "argument longer than 1048576 bytes"},
        {"too many fields", tooMany + "\n", "more than 64 arguments"},
    };
    QByteArray requests;
    for (const auto& c : cases) {
        requests += c.request + Request({"-info", picture});
    }
    const BatchRun run = RunBatch(requests);
    ASSERT_EQ(run.answers.size(), 2 * static_cast<qsizetype>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(run.answers[static_cast<qsizetype>(2 * i)].toStdString(),
                  std::string("error nconvert: malformed request (") + cases[i].reason + ")");
        EXPECT_TRUE(run.answers[static_cast<qsizetype>(2 * i + 1)].startsWith(
            "ok kind=bmp width=5 height=4 frames=1 bytes="));
    }
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Batch, EndOfInputEndsTheProcessAlsoWithinARequest) {
    QTemporaryDir dir;
    ASSERT_TRUE(PhotoLike(5, 4).save(dir.filePath("p.bmp"), "BMP"));
    const QByteArray request = Request({"-info", dir.filePath("p.bmp").toUtf8()});
    for (const QByteArray& cut :
         {QByteArray(), request.chopped(1), request.left(3), request.left(9)}) {
        SCOPED_TRACE(cut.toStdString());
        const BatchRun run = RunBatch(request + cut);
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.answers.size(), 1);
        EXPECT_TRUE(run.answers[0].startsWith("ok kind=bmp"));
        EXPECT_EQ(run.rest, QByteArray());
    }
}

}  // namespace
