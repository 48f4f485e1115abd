// The error of the atomic writer, the same on every system.
#include <cstring>

#include "platform/atomic_file.h"

namespace tarvex::platform {

FileError::FileError(int error, bool whileWriting)
    : std::runtime_error(std::strerror(error)), error_(error), whileWriting_(whileWriting) {}

}  // namespace tarvex::platform
