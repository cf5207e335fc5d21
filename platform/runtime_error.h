#pragma once
// Errors raised by the program's routines and reported by the standard error report.

#include <QString>
#include <stdexcept>

namespace platform {

// Error numbers of the runtime that the program raises or reports.
enum ErrorNumber : int {
    kInvalidProcedureCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kTypeMismatch = 13,
    kFileNotFound = 53,
    kDiskFull = 61,
    kPermissionDenied = 70,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
    kResourceNotFound = 326,
    kInvalidPropertyValue = 380,
    kInvalidPicture = 481,
    kDialogBufferTooSmall = 20476,
};

// A failed step: a runtime error number and the description the error report shows.
class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(int number, const QString& description)
        : std::runtime_error(description.toStdString()),
          number_(number),
          description_(description) {}

    int number() const { return number_; }
    const QString& description() const { return description_; }

  private:
    int number_;
    QString description_;
};

}  // namespace platform
