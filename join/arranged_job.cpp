// The arranged join: every picture's final size is read from its headers first, the layout is
// planned from those sizes, and each part is then composed in full and written in turn.

#include <map>
#include <new>
#include <stdexcept>

#include "join/bitmap_file.h"
#include "join/converter.h"
#include "join/file_routines.h"
#include "join/job.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace join {

// Runs in two passes. First each entry is copied in and its final size is read from its header
// alone. Then the layout is planned, and each part is decoded, composed, saved and converted in
// turn. The results are put in place only if at least one picture was placed.
void Job::RunArranged() {
    std::vector<LayoutPicture> pictures;
    std::map<int, QString> sources;
    // Entries are numbered from 1. A stop or cancel ends the reading pass early.
    for (int j = 1; j <= result_.entries && !Stopped() && !Cancelled(); ++j) {
        const QString source = host_.EntryText(j);
        if (!Announce(j, QStringLiteral("Reading: "), source)) {
            break;
        }
        // An entry whose size cannot be read is left out of the layout. Its copy has already been
        // removed, and its source is kept only for the pictures that remain.
        if (const std::optional<QSize> size = SizeOf(j, source)) {
            pictures.push_back({j, *size});
            sources.emplace(j, source);
        }
    }
    // With nothing to lay out, the job writes nothing.
    if (Stopped() || Cancelled() || pictures.empty()) {
        return;
    }
    std::vector<LayoutPart> parts;
    // When the planning step fails, no part is composed.
    if (!report_.step(kArrange, [&] { parts = PlanLayout(pictures, options_.layout()); })) {
        return;
    }
    for (size_t k = 0; k < parts.size() && !Stopped() && !Cancelled(); ++k) {
        // A lone part gets number 0; otherwise parts are numbered from 1. For example, three parts
        // give 1, 2 and 3, and only the third is marked last.
        ComposePart(parts[k], parts.size() == 1 ? 0 : int(k) + 1, k + 1 == parts.size(), sources);
    }
    if (result_.placed > 0) {
        PutResultsInPlace();
    }
}

// Gives the size the picture will have once decoded, so the layout can be planned before any
// pixels are held. An entry that fails is removed and gives no size.
std::optional<QSize> Job::SizeOf(int entry, const QString& source) {
    if (!CopyIn(entry, source)) {
        RemoveFile(EntryCopy(entry));
        return std::nullopt;
    }
    std::optional<PictureHeader> header;
    ConvertStep([&] { header = session_->Info(EntryCopy(entry), source, cancel_); });
    if (!header) {
        RemoveFile(EntryCopy(entry));
        return std::nullopt;
    }
    if (!options_.reduced) {
        return QSize(header->width, header->height);
    }
    // Reduces with the same rounding as decoding, so the decoded picture later matches its cell.
    // For example, 1000 pixels at 33 percent plan 330.
    return QSize(ReducedSide(header->width, options_.percent),
                 ReducedSide(header->height, options_.percent));
}

void Job::ComposePart(const LayoutPart& layout, int part, bool last,
                      const std::map<int, QString>& sources) {
    // A transparent background is fully transparent. Otherwise the chosen colour is forced opaque
    // by setting its alpha byte.
    const Argb background =
        options_.transparentBackground ? Argb(0) : (options_.background | 0xff000000u);
    Picture composite;
    const JobStep placeStep = vertical_ ? kPlaceBelow : kPlaceBeside;
    const bool made = report_.step(placeStep, [&] {
        try {
            // An allocation failure becomes an out-of-memory error that gives the part's size.
            composite = Picture(layout.size, options_.transparentBackground);
        } catch (const std::bad_alloc&) {
            throw RuntimeError(
                platform::kOutOfMemory,
                QStringLiteral("Out of memory: the joined picture would be %1")
                    .arg(PictureSizeText(layout.size.width(), layout.size.height())));
        }
        composite.Fill(background);
    });
    // The loop below still runs over the part's pictures.
    if (!made) {
        // The part cannot be written: nothing of the set is put in place.
        incomplete_ = true;
    }
    for (size_t k = 0; k < layout.pictures.size(); ++k) {
        const Placement& placement = layout.pictures[k];
        const QString& source = sources.at(placement.entry);
        // A skipped picture's copy is still removed. The loop continues, so every remaining copy
        // of the part is dealt with.
        if (Stopped() || !Announce(placement.entry, QStringLiteral("Processing: "), source)) {
            RemoveFile(EntryCopy(placement.entry));
            continue;
        }
        // The callback asks for the part's next picture to be converted ahead; the part's last
        // picture has none.
        const std::optional<Picture> picture = PictureOf(placement.entry, source, [&] {
            if (k + 1 < layout.pictures.size()) {
                ConvertAhead(layout.pictures[k + 1].entry);
            }
        });
        if (!picture) {
            continue;  // reported; its cell keeps the background
        }
        const bool placed = report_.step(placeStep, [&] {
            // The cell was planned from the header size. A decoded size that differs is reported
            // as an invalid picture, and the cell keeps the background.
            if (picture->size() != placement.rect.size()) {
                throw RuntimeError(platform::kInvalidPicture,
                                   QStringLiteral("Invalid picture: %1 (decoded at %2 x %3 "
                                                  "pixels, its header says %4 x %5)")
                                       .arg(source)
                                       .arg(picture->width())
                                       .arg(picture->height())
                                       .arg(placement.rect.width())
                                       .arg(placement.rect.height()));
            }
            DrawPicture(composite, *picture, placement.rect.topLeft());
        });
        if (placed) {
            ++result_.placed;
        }
    }
    // A stop or cancel leaves this part unsaved.
    if (Stopped() || Cancelled()) {
        return;
    }
    if (options_.transparentBackground && options_.format == OutputFormat::Gif) {
        // A GIF pixel is transparent or opaque; partly transparent pixels go to the nearer one.
        OneBitAlpha(composite);
    }
    // The composite is released before conversion, and the part is converted only when it was
    // saved.
    const bool saved = SaveStrip(composite, part, last);
    composite = Picture();  // the converter needs the memory more than the finished part does
    if (saved) {
        ConvertStrip(part, last);
    }
}

}  // namespace join
