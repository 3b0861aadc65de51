/*
 * Keeps one settings object, built with its defaults on first use; module() returns a reference to
 * it and setModule() assigns over it.
 */
#include "platform/text/FormatSettings.h"

namespace korva::text {

namespace {
FormatSettings &moduleSettings()
{
    static FormatSettings settings;
    return settings;
}
} // namespace

const FormatSettings &FormatSettings::module() { return moduleSettings(); }

void FormatSettings::setModule(const FormatSettings &settings) { moduleSettings() = settings; }

} // namespace korva::text
