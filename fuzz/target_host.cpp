// The target-host check against a plain reference: a host name is 1 to 253
// characters of dot-separated labels, each 1 to 63 ASCII letters, digits or
// hyphens, neither starting nor ending with a hyphen, and may end in one dot. Whatever the setting
// holds, the host that reaches the command lines passes the reference.
#include "FuzzCheck.h"
#include "config/BuildSettings.h"
#include "config/Settings.h"

#include <cstddef>
#include <cstdint>

namespace {

bool IsLabelCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

bool ReferenceHostName(const QString &given)
{
    const QString host = given.endsWith(QLatin1Char('.')) ? given.left(given.size() - 1) : given;
    if (host.isEmpty() || host.size() > 253)
        return false;
    qsizetype labelStart = 0;
    for (qsizetype i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == QLatin1Char('.')) {
            const qsizetype length = i - labelStart;
            if (length < 1 || length > 63 || host[labelStart] == QLatin1Char('-') || host[i - 1] == QLatin1Char('-'))
                return false;
            labelStart = i + 1;
        } else if (!IsLabelCharacter(host[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString host = QString::fromUtf8(raw);
    const bool accepted = Settings::IsPlainHostName(host);
    FUZZ_REQUIRE(accepted == ReferenceHostName(host),
                 QStringLiteral("%1 %2").arg(Fuzz::Show(host), accepted ? "accepted" : "refused"));

    // Through the setting, as the command tables read it (an environment
    // value ends at its first null).
    qputenv("QUILLMAR_TARGET_HOST", raw);
    const QString set = qEnvironmentVariable("QUILLMAR_TARGET_HOST");
    const QString target = Settings::TargetHost();
    FUZZ_REQUIRE(ReferenceHostName(target), Fuzz::Show(target));
    FUZZ_REQUIRE(target == (ReferenceHostName(set) ? set : QStringLiteral(QUILLMAR_DEFAULT_TARGET_HOST)),
                 QStringLiteral("%1 gave %2").arg(Fuzz::Show(set), Fuzz::Show(target)));
    return 0;
}
