#include "stavrik/StavrikSettingsUnit.h"

#include "platform/IniFile.h"
#include "platform/NumberText.h"

namespace stavrik {

namespace {
constexpr const char* kGeneralSection = "General";
constexpr const char* kTimeSection = "Time";
constexpr const char* kClockKey = "Clock";
constexpr const char* kTimeKey = "Time";
constexpr const char* kFileKey = "File";
constexpr const char* kFrequencyKey = "Frequency";
constexpr const char* kPlausibleOffsetKey = "PlausibleOffsetKHz";
}  // namespace

TStavrikSettings ReadStavrikSettings(const std::string& path) {
  const platform::IniFile ini(path);
  TStavrikSettings settings;
  settings.Clock = ini.ReadInteger(kGeneralSection, kClockKey, 0) == 1 ? 1 : 0;
  settings.Frequency = ini.ReadInteger(kGeneralSection, kFrequencyKey, 0) == 1 ? 1 : 0;
  settings.Time = ini.ReadInteger(kTimeSection, kTimeKey, TStavrikSettings::kDefaultTime);
  const std::optional<double> limit =
      platform::ParseNumber(ini.ReadString(kGeneralSection, kPlausibleOffsetKey, std::string()));
  // ParseNumber takes finite numbers only.
  if (limit && *limit > 0) settings.PlausibleOffsetKHz = *limit;
  return settings;
}

bool WriteStavrikSettings(const std::string& path, const TStavrikSettings& settings) {
  platform::IniFile ini(path);
  ini.WriteInteger(kGeneralSection, kClockKey, 0);
  ini.WriteInteger(kGeneralSection, kFrequencyKey, settings.Frequency);
  ini.WriteString(kGeneralSection, kPlausibleOffsetKey,
                  platform::FormatGeneral(settings.PlausibleOffsetKHz, 15));
  ini.WriteInteger(kTimeSection, kTimeKey, settings.Time);
  return ini.UpdateFile();
}

std::string ReadLastComparisonFile(const std::string& path) {
  const platform::IniFile ini(path);
  return ini.ReadString(kGeneralSection, kFileKey, std::string());
}

bool WriteLastComparisonFile(const std::string& path, const std::string& fileName) {
  platform::IniFile ini(path);
  ini.WriteString(kGeneralSection, kFileKey, fileName);
  return ini.UpdateFile();
}

}  // namespace stavrik
