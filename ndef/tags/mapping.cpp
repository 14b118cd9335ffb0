/*
 * Words a failed card access as one kCard status, result number included.
 */
#include "mapping.h"

namespace ndef {

Status CardFailed(const std::string &what, int32_t result) {
    return Status::Fail(Code::kCard, what + ": result " + std::to_string(result));
}

}  // namespace ndef
