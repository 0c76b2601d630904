/*
 * Decodes the captured streams to text and builds the English or Turkish end-of-run sentence,
 * choosing the signal wording whenever a signal is recorded.
 */
#include "kit/foundation/TruneProcessResult.h"

#include "kit/localization/TruneText.h"
#include "kit/platform/TruneDecimal.h"
#include "kit/platform/TruneUtf8Text.h"

using namespace Qt::StringLiterals;

QString TruneProcessResult::stdoutString() const
{
    return truneUtf8Text(stdout);
}

QString TruneProcessResult::stderrString() const
{
    return truneUtf8Text(stderr);
}

QString TruneProcessResult::terminationDescription(TruneLanguage language) const
{
    // The signal is checked first because a signalled tool's exitCode also holds 128 plus the
    // signal: signal 9 leaves exitCode 137, but the message names signal 9.
    if (terminationSignal) {
        const QString number = truneDecimal(*terminationSignal);
        return truneText(
            u"Terminated by signal "_s + number + u"."_s, number + u" numaralı sinyalle sonlandırıldı."_s, language);
    }
    const QString status = truneDecimal(exitCode);
    return truneText(u"Exited with status "_s + status + u"."_s, status + u" durum koduyla çıktı."_s, language);
}
