#include "platform/sealed_program.h"

namespace platform {

// Windows starts programs only from files: the caller writes the program into its folder.
std::unique_ptr<SealedProgram> SealedProgram::Create(const QByteArray&, const char*) {
    return nullptr;
}

std::shared_ptr<const SealedProgram> SealedProgram::Shared(const QByteArray&, const char*) {
    return nullptr;
}

void SealedProgram::AllowForTesting(bool) {}

SealedProgram::~SealedProgram() = default;

}  // namespace platform
