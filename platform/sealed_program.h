#pragma once
// A program's bytes sealed in memory and started from there, where the system allows it: a job
// then runs its converter without writing megabytes into its folder first, and nothing can change
// the bytes between their writing and their start.
//
// Mapping on Linux: memfd_create (asking for a runnable one where the kernel tells them apart),
// the bytes written, sealed against writing, growing and shrinking, and started by the path
// /proc/self/fd/N, which the kernel opens in the starting process before that process closes the
// descriptor (it is close-on-exec, so no program inherits it). Where memory programs are missing
// or forbidden (other systems, no /proc, a kernel that makes them unrunnable), there is none and
// the caller writes the program to a file as before.

#include <QByteArray>
#include <QString>
#include <memory>

namespace platform {

class SealedProgram {
  public:
    // The bytes as a sealed program, or none where the system cannot start one from memory.
    // `name` shows in the system's process listings. Never throws for a system refusal.
    static std::unique_ptr<SealedProgram> Create(const QByteArray& bytes, const char* name);

    // As Create, but made once per process for bytes that lie at the same place with the same
    // size (a program's resource): the window's jobs, plans and previews then share one copy
    // instead of writing megabytes each. Safe to call from several threads.
    static std::shared_ptr<const SealedProgram> Shared(const QByteArray& bytes, const char* name);

    ~SealedProgram();
    SealedProgram(const SealedProgram&) = delete;
    SealedProgram& operator=(const SealedProgram&) = delete;

    // The path to start the program by, valid while this object lives.
    const QString& Path() const { return path_; }

    // Test seam: false makes Create give none, as on a system without memory programs.
    static void AllowForTesting(bool allowed);

  private:
    SealedProgram(int fd, QString path) : fd_(fd), path_(std::move(path)) {}

    int fd_;
    QString path_;
};

}  // namespace platform
