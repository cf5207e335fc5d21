// The options added beside the window's original controls, through the settings store: what a
// stored text restores (bad texts give the default), what a write stores, and how the options
// become the join's.

#include <gtest/gtest.h>

#include <QColor>

#include "options/option_controls.h"
#include "options/stored_choices.h"
#include "tests/options/fake_controls.h"
#include "tests/settings/recording_store.h"

namespace {

using options::BackgroundKind;
using options::LayoutChoice;

// Tests for how the window's extra options pass through a RecordingStore and the window's
// controls. A read of a missing or unparsable key falls back to the default for that field alone
// and never writes. Writes followed by Reopen must read back unchanged. CurrentJoinOptions turns
// the values on FakeControls into a join::JoinOptions, and ParseColorText and ColorText convert
// between "#rrggbb" texts and QRgb values. Layout builds a LayoutChoice from its six fields in
// declaration order, so cases fit on one line.
LayoutChoice Layout(join::Alignment alignment, int gap, int margin, int perLine,
                    BackgroundKind background, QRgb color) {
    return {alignment, gap, margin, perLine, background, color};
}

// A fresh RecordingStore holds no keys, so each read gives its default: animations off, GIF output
// and a default-constructed LayoutChoice.
TEST(StoredChoices, MissingKeysGiveTodaysJoin) {
    testing_support::RecordingStore store;
    EXPECT_FALSE(options::ReadKeepAnimations(store));
    EXPECT_EQ(options::ReadFormat(store), join::OutputFormat::Gif);
    EXPECT_EQ(options::ReadLayoutChoice(store), LayoutChoice());

    // And today's join is what the window's design state asks for.
    testing_support::FakeControls controls;
    controls.setOutputFolder("/out/");
    join::JoinOptions today;
    today.outputFolder = "/out/";
    // CurrentJoinOptions returns an optional; comparing it with a plain JoinOptions passes only
    // when it holds a value equal to `today`, the default options with only the output folder set.
    EXPECT_EQ(options::CurrentJoinOptions(controls), today);
}

// Each case seeds only the keys it lists, so every other key reads as missing, and each field is
// checked on its own so one bad text cannot hide another.
TEST(StoredChoices, StoredTextsRestoreOrFallBackFieldByField) {
    struct Case {
        QList<testing_support::Write> stored;
        bool keep;
        join::OutputFormat format;
        LayoutChoice layout;
    };
    // Whatever a default-constructed LayoutChoice holds is what each layout case with only bad
    // texts must read back.
    const LayoutChoice defaults;
    const QRgb grey = join::kDefaultBackground;
    // The accepted forms, taken case by case: surrounding spaces are trimmed (" 1 "), format and
    // alignment words ignore case ("png", "END"), and only "0" or "1" is a keep-animations value.
    // "2", "True", "JPEG" and "" fall back. Margin 65535 is read, 65536 is not; "-1", "3.5",
    // "0x10", "" and "99999999999" fall back. The last case mixes the two kinds: its alignment and
    // background words are read, while its bad numbers give 0 and its bad colour gives
    // kDefaultBackground.
    const Case cases[] = {
        {{{"Check3", "1"}, {"Combo1", "PNG"}}, true, join::OutputFormat::Png, defaults},
        {{{"Check3", " 1 "}, {"Combo1", "png"}}, true, join::OutputFormat::Png, defaults},
        {{{"Check3", "0"}, {"Combo1", "GIF"}}, false, join::OutputFormat::Gif, defaults},
        // Bad texts: out of range, not a number, an unknown word, empty.
        {{{"Check3", "2"}, {"Combo1", "JPEG"}}, false, join::OutputFormat::Gif, defaults},
        {{{"Check3", "True"}, {"Combo1", ""}}, false, join::OutputFormat::Gif, defaults},
        {{{"Alignment", "END"},
          {"Gap", "7"},
          {"Margin", "65535"},
          {"PerLine", "4"},
          {"Background", "color"},
          {"BackgroundColor", "#A0b1C2"}},
         false,
         join::OutputFormat::Gif,
         Layout(join::Alignment::End, 7, 65535, 4, BackgroundKind::Color, qRgb(0xa0, 0xb1, 0xc2))},
        {{{"Alignment", "middle"},
          {"Gap", "-1"},
          {"Margin", "65536"},
          {"PerLine", "3.5"},
          {"Background", "none"},
          {"BackgroundColor", "#12345"}},
         false,
         join::OutputFormat::Gif,
         defaults},
        {{{"Alignment", "center"},
          {"Gap", "0x10"},
          {"Margin", ""},
          {"PerLine", "99999999999"},
          {"Background", "Transparent"},
          {"BackgroundColor", "#+12345"}},
         false,
         join::OutputFormat::Gif,
         Layout(join::Alignment::Center, 0, 0, 0, BackgroundKind::Transparent, grey)},
    };
    for (const Case& c : cases) {
        testing_support::RecordingStore store;
        QString trace;
        // The seeded pairs are also joined into a "key=value " text that SCOPED_TRACE attaches to
        // any failure in this case.
        for (const auto& [key, value] : c.stored) {
            store.Seed(key, value);
            trace += key + "=" + value + " ";
        }
        SCOPED_TRACE(trace.toStdString());
        EXPECT_EQ(options::ReadKeepAnimations(store), c.keep);
        EXPECT_EQ(options::ReadFormat(store), c.format);
        const LayoutChoice read = options::ReadLayoutChoice(store);
        EXPECT_EQ(read.alignment, c.layout.alignment);
        EXPECT_EQ(read.gap, c.layout.gap);
        EXPECT_EQ(read.margin, c.layout.margin);
        EXPECT_EQ(read.perLine, c.layout.perLine);
        EXPECT_EQ(read.background, c.layout.background);
        EXPECT_EQ(read.color, c.layout.color);
        EXPECT_TRUE(store.writes.isEmpty());  // a read never writes, not even a fallback
    }
}

// Every combination of the three layouts, both formats and both flags, twelve in all, gets its own
// fresh store so no case sees another's writes.
TEST(StoredChoices, WrittenValuesComeBackAfterARestart) {
    // The third layout puts gap and margin at kMaxSpacing, the per-line count at
    // options::kMaxPerLine and the colour at white, so the upper limits must survive the write and
    // read.
    const LayoutChoice layouts[] = {
        LayoutChoice(),
        Layout(join::Alignment::Center, 1, 2, 3, BackgroundKind::Color, qRgb(1, 2, 3)),
        Layout(join::Alignment::End, join::kMaxSpacing, join::kMaxSpacing, options::kMaxPerLine,
               BackgroundKind::Transparent, qRgb(0xff, 0xff, 0xff)),
    };
    for (const LayoutChoice& layout : layouts) {
        for (const join::OutputFormat format : {join::OutputFormat::Gif, join::OutputFormat::Png}) {
            for (const bool keep : {false, true}) {
                testing_support::RecordingStore store;
                options::WriteLayoutChoice(store, layout);
                options::WriteFormat(store, format);
                options::WriteKeepAnimations(store, keep);
                // Reopen sits between the writes and the reads, so the reads see the store as it
                // stands after a restart.
                store.Reopen();
                EXPECT_EQ(options::ReadLayoutChoice(store), layout);
                EXPECT_EQ(options::ReadFormat(store), format);
                EXPECT_EQ(options::ReadKeepAnimations(store), keep);
            }
        }
    }
}

TEST(StoredChoices, ControlsBecomeTheJoinOptions) {
    struct Case {
        const char* name;
        LayoutChoice layout;
        bool transparent;
        QRgb background;
    };
    // Only a Color background passes its own colour on. Window gives kDefaultBackground even
    // though its layout holds qRgb(9, 9, 9). Transparent sets transparentBackground and also gives
    // kDefaultBackground.
    const Case cases[] = {
        {"window colour",
         Layout(join::Alignment::End, 3, 5, 2, BackgroundKind::Window, qRgb(9, 9, 9)), false,
         join::kDefaultBackground},
        {"a colour", Layout(join::Alignment::Center, 0, 1, 0, BackgroundKind::Color, qRgb(9, 8, 7)),
         false, qRgb(9, 8, 7)},
        {"transparent",
         Layout(join::Alignment::Start, 0, 0, 5, BackgroundKind::Transparent, qRgb(9, 8, 7)), true,
         join::kDefaultBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::FakeControls controls;
        controls.setLayout(c.layout);
        controls.setFormat(join::OutputFormat::Png);
        controls.setKeepAnimations(true);
        const std::optional<join::JoinOptions> joined = options::CurrentJoinOptions(controls);
        // ASSERT rather than EXPECT ends this case before the dereferences below can touch an
        // empty optional.
        ASSERT_TRUE(joined.has_value());
        EXPECT_EQ(joined->alignment, c.layout.alignment);
        EXPECT_EQ(joined->gap, c.layout.gap);
        EXPECT_EQ(joined->margin, c.layout.margin);
        EXPECT_EQ(joined->perLine, c.layout.perLine);
        EXPECT_EQ(joined->transparentBackground, c.transparent);
        EXPECT_EQ(joined->background, c.background);
        EXPECT_EQ(joined->format, join::OutputFormat::Png);
        EXPECT_TRUE(joined->keepAnimations);
        // With the format set to Png on the controls, the layout derived from the joined options
        // must have its png flag set as well.
        EXPECT_TRUE(joined->layout().png);
    }
}

// Six hexadecimal digits, in any case, with or without one leading '#', and surrounding spaces
// trimmed. A wrong digit count, a non-hex digit, a sign, a "0x" prefix, a colour name, a doubled
// '#' or an empty text each give nullopt.
TEST(StoredChoices, ColourTexts) {
    const struct {
        const char* text;
        std::optional<QRgb> color;
    } cases[] = {
        {"#000000", qRgb(0, 0, 0)},   {"#FFfFff", qRgb(255, 255, 255)},
        {"0a0b0c", qRgb(10, 11, 12)}, {"  #102030 ", qRgb(0x10, 0x20, 0x30)},
        {"#12345", std::nullopt},     {"#1234567", std::nullopt},
        {"#12345g", std::nullopt},    {"#-12345", std::nullopt},
        {"0x1234", std::nullopt},     {"", std::nullopt},
        {"red", std::nullopt},        {"##123456", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(options::ParseColorText(QString::fromLatin1(c.text)), c.color) << c.text;
    }
    // ColorText writes lowercase digits after '#' and pads each channel to two digits, so 0x0a
    // becomes "0a".
    EXPECT_EQ(options::ColorText(qRgb(0x0a, 0xbc, 0xde)), "#0abcde");
}

}  // namespace
