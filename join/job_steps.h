#pragma once
// The join job's steps that can fail, by name, with the numbers its reports quote after "at line "
// and the location text they begin with. Users see these numbers, so they stay as they are.

#include <QString>

namespace join {

// The location text of every report of the join job (ends in one blank).
inline const QString kJobLocation = QStringLiteral("in Corvex2021/08/31.modJoinImages.JoinImages ");

enum JobStep : int {
    // Preparation.
    kLoadConverter = 100,   // the converter's bytes from the program's resources
    kPrepareScratch = 102,  // the job's own scratch folder, with the converter written into it

    // Each entry.
    kCopyEntry = 156,        // the entry's file copied into the job's folder
    kConvertEntry = 170,     // the converter makes the entry's bitmap
    kLoadForReducing = 182,  // that bitmap loaded to be reduced
    kReduce = 188,           // the reduced picture drawn
    kLoadEntry = 198,        // that bitmap loaded at full size
    kPlaceBelow = 210,       // vertical: the composite grows downwards and the picture is drawn
    kPlaceBeside = 240,  // horizontal: the composite grows to the right and the picture is drawn

    // A part, when the next picture would make the composite too large for one GIF.
    kSavePart = 218,     // the part's bitmap saved in the job's folder
    kConvertPart = 224,  // the converter makes the part's GIF, placed beside its final name

    // Finish.
    kSaveComposite = 252,      // the composite's bitmap saved in the job's folder
    kConvertComposite = 258,   // the converter makes joined.gif, placed beside its final name
    kSaveLastPart = 262,       // the last strip's bitmap, when parts were written
    kConvertLastPart = 266,    // and its GIF
    kPutResultsInPlace = 274,  // the new result files renamed into place, stale parts removed
};

}  // namespace join
