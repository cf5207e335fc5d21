// The window reads well under a light and a dark desktop theme: every caption stands out from what
// lies under it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QTest>

#include "app/main_window.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/caption_contrast.h"
#include "tests/app/gui_test_environment.h"
#include "tests/app/palettes.h"

namespace {

// WCAG's bar for ordinary text.
constexpr double kReadable = 4.5;

// A name for test output and a function that builds the palette, so each instance builds its
// palette when its test runs.
struct Theme {
    const char* name;
    QPalette (*palette)();
};

// Google Test uses this overload, so failure messages and parameter listings show "light" or
// "dark" instead of the raw bytes of the struct.
void PrintTo(const Theme& theme, std::ostream* out) {
    *out << theme.name;
}

class WindowThemeTest : public testing::TestWithParam<Theme> {};

TEST_P(WindowThemeTest, EveryCaptionContrastsWithWhatLiesUnderIt) {
    // Fusion draws from the application palette, so the theme's colours reach every widget being
    // measured.
    QApplication::setStyle(QStringLiteral("Fusion"));
    const gui_test::ScopedPalette theme(GetParam().palette());
    platform::ScriptedDialogs dialogs;
    app::Form1 form(dialogs);
    form.show();
    // Captions are measured only once the window is on screen, so every widget has been laid out
    // and painted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QList<gui_test::CaptionContrast> captions = gui_test::MeasureCaptions(form.Client());
    QStringList names;
    for (const gui_test::CaptionContrast& c : captions) {
        names.append(c.name);
        // A caption must draw at least one glyph pixel, so an empty or hidden caption cannot pass
        // the ratio check below.
        EXPECT_GT(c.glyphPixels, 0) << c.name.toStdString();
        EXPECT_GE(c.ratio, kReadable) << c.name.toStdString();
    }
    // The captions on the forced white background are all among them.
    for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Option1", "Option2",
                             "Option6", "Option7", "Option21", "Option27", "Check1", "Check2",
                             "Label1", "PushButton2", "ProgressBar1"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, WindowThemeTest,
                         testing::Values(Theme{"light", gui_test::LightPalette},
                                         Theme{"dark", gui_test::DarkPalette}),
                         [](const testing::TestParamInfo<Theme>& info) {
                             // The theme's name becomes the suffix of each test name, giving
                             // ".../light" and ".../dark".
                             return std::string(info.param.name);
                         });

}  // namespace
