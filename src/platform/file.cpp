/*
 * Names the temporary file kept beside a file while it is rewritten.
 */
#include "platform/file.h"

namespace terazi {

std::string TemporaryPathFor(const std::string& native_path) {
  return native_path + ".terazi-aktar.tmp";
}

}  // namespace terazi
