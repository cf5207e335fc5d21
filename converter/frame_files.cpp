/*
 * Converts between a GIF and a folder of bitmap frames with a frame list, in both directions.
 * WriteFrameFolder pulls composed screens from a GifFrameReader over a FileSource, writes each as
 * a bitmap committed into an AtomicOutputFolder, then writes the list and commits the folder.
 * WriteGifFromFrameList parses the list and hands WriteAnimatedGif a ListedFrames source, which
 * decodes each bitmap from disk on request, and a BlamingSink over an AtomicOutputFile. Both set
 * the caller's `blamed` string before each step, so when a ConvertError escapes it names the file
 * that step was working on.
 */
#include "converter/frame_files.h"

#include <cstdio>

#include "converter/bmp_reader.h"
#include "converter/bmp_writer.h"
#include "converter/byte_source.h"
#include "converter/convert_error.h"
#include "converter/file_io.h"
#include "converter/frame_list.h"
#include "converter/gif_frame_reader.h"
#include "converter/output_folder.h"

namespace converter {
namespace {

// A frame list is read whole, up to 16 << 20 bytes, that is 16 MiB.
constexpr std::uint64_t kMaxListBytes = std::uint64_t{16} << 20;

std::string FrameName(std::size_t index) {
    char name[32];
    // Numbers count from 1 and pad to five digits: index 0 gives "frame-00001.bmp", and index
    // 99999 gives "frame-100000.bmp".
    std::snprintf(name, sizeof name, "frame-%05zu.bmp", index + 1);
    return name;
}

// The bitmaps of a frame list, read from disk each time they are asked for.
class ListedFrames : public FrameSource {
  public:
    ListedFrames(const FrameList& list, std::string folder, std::string& blamed)
        : list_(list), folder_(std::move(folder)), blamed_(blamed) {}

    std::size_t FrameCount() const override { return list_.frames.size(); }
    int Delay(std::size_t index) const override { return list_.frames[index].delay; }
    Image Frame(std::size_t index) override {
        blamed_ = folder_ + list_.frames[index].name;
        Image frame = DecodeBmp(ReadWholeFile(blamed_, kMaxBitmapFileBytes));
        // The size is checked only when the list gave a screen, since width stays 0 otherwise.
        if (list_.width > 0 && (frame.Width() != list_.width || frame.Height() != list_.height)) {
            throw ConvertError("frame is " + std::to_string(frame.Width()) + " x " +
                               std::to_string(frame.Height()) + " pixels, not " +
                               std::to_string(list_.width) + " x " + std::to_string(list_.height) +
                               " as the frame list says");
        }
        return frame;
    }

  private:
    const FrameList& list_;
    std::string folder_;
    // Refers to the caller's string, which Frame sets to the bitmap it is about to read.
    std::string& blamed_;
};

// The output file, blamed for what goes wrong while it is written to.
class BlamingSink : public ByteSink {
  public:
    BlamingSink(AtomicOutputFile& out, const std::string& path, std::string& blamed)
        : out_(out), path_(path), blamed_(blamed) {}
    void Write(const void* data, std::size_t size) override {
        blamed_ = path_;
        out_.Write(data, size);
    }

  private:
    AtomicOutputFile& out_;
    const std::string& path_;
    std::string& blamed_;
};

}  // namespace

void WriteFrameFolder(const std::string& gif, const std::string& folder, std::string& blamed) {
    blamed = gif;
    FileSource source(gif);
    GifFrameReader reader(source);
    blamed = folder;
    AtomicOutputFolder out(folder);
    FrameList list;
    std::uint64_t written = 0;
    for (;;) {
        blamed = gif;
        if (!reader.Next()) {
            break;
        }
        const Image& screen = reader.Screen();
        // Counts 4 bytes per pixel before the frame is written, so a 320 x 240 screen adds 307200
        // bytes per frame.
        written += screen.PixelCount() * 4;
        if (list.frames.size() == kMaxListedFrames) {
            throw ConvertError("GIF has more than " + std::to_string(kMaxListedFrames) + " frames");
        }
        if (written > kMaxFrameFolderBytes) {
            throw ConvertError("GIF's frames would take more than " +
                               std::to_string(kMaxFrameFolderBytes >> 30) + " GiB as bitmaps");
        }
        const std::string name = FrameName(list.frames.size());
        blamed = folder;
        AtomicOutputFile bitmap(out.FilePath(name));
        WriteBmp(screen, bitmap);
        bitmap.Commit();
        list.frames.push_back({reader.Delay(), name});
        list.width = screen.Width();
        list.height = screen.Height();
    }
    list.plays = reader.Plays();
    blamed = folder;
    const std::string text = FormatFrameList(list);
    AtomicOutputFile listFile(out.FilePath(kFrameListName));
    listFile.Write(text.data(), text.size());
    listFile.Commit();
    out.Commit();
}

void WriteGifFromFrameList(const std::string& list, AnimationOptions options,
                           const std::string& output, std::string& blamed) {
    blamed = list;
    const std::vector<std::uint8_t> bytes = ReadWholeFile(list, kMaxListBytes);
    const FrameList frames =
        ParseFrameList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The folder keeps its final separator: "out/frames.txt" gives "out/", and a bare "frames.txt"
    // gives an empty folder, so names resolve from the current directory.
    const std::size_t slash = list.find_last_of(kPathSeparators);
    const std::string folder =
        slash == std::string::npos ? std::string() : list.substr(0, slash + 1);
    options.plays = frames.plays;
    // source keeps references to frames and blamed, both of which are locals that outlive the
    // write below.
    ListedFrames source(frames, folder, blamed);
    blamed = output;
    AtomicOutputFile out(output);
    BlamingSink sink(out, output, blamed);
    WriteAnimatedGif(source, options, sink);
    // Reset because reading a frame during the write leaves blamed naming that bitmap, while a
    // failed commit concerns the output.
    blamed = output;
    out.Commit();
}

}  // namespace converter
