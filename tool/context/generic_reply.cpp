#include "generic_reply.h"

#include "hex_pairs.h"
#include "workbench.h"

namespace qxtool {

void LogGenericReply(Workbench &bench, int code, const std::uint8_t *answer, int length) {
    if (code != 0) {
        bench.LogResult(code, QStringLiteral("CMD Echo Error -"));
        return;
    }
    bench.LogStatus(QStringLiteral("CMD Acknowledge : ") + HexPairsEach(answer, length, u','));
}

}  // namespace qxtool
