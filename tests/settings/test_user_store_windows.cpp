// The user's store on Windows is the registry key where classic programs keep their settings;
// these tests look at that key with the registry calls themselves, not through Qt. Each test uses
// value names of its own and removes them, so the user's real settings are left alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "settings/qsettings_store.h"

namespace {

const wchar_t kKey[] = L"Software\\VB and VBA Program Settings\\Tevalon\\Brindlemark";

// The REG_SZ value `name` of the key, or nothing when it is missing or of another type.
std::optional<QString> RegistryText(const QString& name) {
    DWORD type = 0;
    DWORD size = 0;
    const std::wstring wide = name.toStdWString();
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, wide.c_str(), RRF_RT_ANY, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, wide.c_str(), RRF_RT_REG_SZ, nullptr, text.data(),
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') {
        text.pop_back();
    }
    return QString::fromStdWString(text);
}

void SetRegistryText(const QString& name, const QString& value) {
    const std::wstring wide = value.toStdWString();
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name.toStdWString().c_str(), REG_SZ,
                              wide.c_str(), DWORD((wide.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

void RemoveRegistryValue(const QString& name) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name.toStdWString().c_str());
}

// Value names no real setting has, removed again when the test ends.
class UserStore : public ::testing::Test {
  protected:
    QString name(const QString& base) {
        const QString unique = QStringLiteral("Test%1-%2").arg(base).arg(GetCurrentProcessId());
        names_.append(unique);
        return unique;
    }
    void TearDown() override {
        for (const QString& n : names_) {
            RemoveRegistryValue(n);
        }
    }

  private:
    QStringList names_;
};

TEST_F(UserStore, LivesUnderTheClassicProgramSettingsKey) {
    const auto store = settings::OpenUserSettingsStore();
    EXPECT_EQ(store->location(),
              "\\HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Tevalon\\Brindlemark");
}

TEST_F(UserStore, WritesPlainTextValuesThatTheRegistryShows) {
    const QStringList values = {
        "C:\\Users\\jörg\\Desktop\\",
        "",
        "  leading and trailing  ",
        "tab\there\r\nline",
        QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"),
        "True",
    };
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        names.append(name(QStringLiteral("Value%1").arg(i)));
    }
    {
        const auto store = settings::OpenUserSettingsStore();
        for (int i = 0; i < values.size(); ++i) {
            store->WriteSetting(names[i], values[i]);
        }
    }
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_EQ(RegistryText(names[i]), std::optional<QString>(values[i])) << i;
    }
}

TEST_F(UserStore, ReadsValuesAnEarlierReleaseWrote) {
    const QString text = name(QStringLiteral("Earlier"));
    const QString missing = name(QStringLiteral("Missing"));
    SetRegistryText(text, "D:\\Pictures\\");
    const auto store = settings::OpenUserSettingsStore();
    EXPECT_EQ(store->ReadSetting(text, "default"), "D:\\Pictures\\");
    EXPECT_EQ(store->ReadSetting(missing, "default"), "default");
}

}  // namespace
