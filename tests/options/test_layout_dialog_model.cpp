// The "Layout..." dialog's state without its widgets: edits, the colour field and picker, what a
// confirmed dialog gives the join, and the schematic it draws.

#include <gtest/gtest.h>

#include <QColor>

#include <set>

#include "options/layout_dialog_model.h"
#include "platform/scripted_dialogs.h"

namespace {

using options::BackgroundKind;
using options::LayoutChoice;
using options::LayoutDialogModel;

join::JoinOptions Joined(const LayoutDialogModel& model) {
    join::JoinOptions joined;
    options::ApplyLayoutChoice(model.choice(), joined);
    return joined;
}

TEST(LayoutDialogModel, EditsReachTheJoinOptions) {
    LayoutDialogModel model(LayoutChoice(), join::Direction::Vertical, 3);
    model.setAlignment(join::Alignment::Center);
    model.setGap(8);
    model.setMargin(70000);  // beyond the range: the largest
    model.setPerLine(-2);    // below it: one line
    model.setColorText("#336699");

    const join::JoinOptions joined = Joined(model);
    EXPECT_EQ(joined.alignment, join::Alignment::Center);
    EXPECT_EQ(joined.gap, 8);
    EXPECT_EQ(joined.margin, join::kMaxSpacing);
    EXPECT_EQ(joined.perLine, 0);
    EXPECT_FALSE(joined.transparentBackground);
    EXPECT_EQ(joined.background, qRgb(0x33, 0x66, 0x99));

    // Another background keeps the colour for later, but the join no longer uses it.
    model.setBackground(BackgroundKind::Transparent);
    EXPECT_TRUE(Joined(model).transparentBackground);
    EXPECT_EQ(model.choice().color, qRgb(0x33, 0x66, 0x99));
    model.setBackground(BackgroundKind::Window);
    EXPECT_FALSE(Joined(model).transparentBackground);
    EXPECT_EQ(Joined(model).background, join::kDefaultBackground);
    model.setBackground(BackgroundKind::Color);
    EXPECT_EQ(Joined(model).background, qRgb(0x33, 0x66, 0x99));
}

TEST(LayoutDialogModel, ColourTextThatIsNoColourBlocksOkOnlyWhileTheColourIsChosen) {
    LayoutChoice start;
    start.color = qRgb(1, 2, 3);
    LayoutDialogModel model(start, join::Direction::Horizontal, 0);
    EXPECT_EQ(model.colorText(), "#010203");
    EXPECT_TRUE(model.canConfirm());

    model.setColorText("#12");
    EXPECT_FALSE(model.colorTextValid());
    EXPECT_EQ(model.choice().color, qRgb(1, 2, 3));
    // Typing no colour does not choose the colour background.
    EXPECT_EQ(model.choice().background, BackgroundKind::Window);
    EXPECT_TRUE(model.canConfirm());
    model.setBackground(BackgroundKind::Color);
    EXPECT_FALSE(model.canConfirm());

    model.setColorText("#123456");
    EXPECT_TRUE(model.canConfirm());
    EXPECT_EQ(model.choice().color, qRgb(0x12, 0x34, 0x56));
}

TEST(LayoutDialogModel, ColourPickerGoesThroughTheDialogs) {
    platform::ScriptedDialogs dialogs;
    LayoutChoice start;
    start.background = BackgroundKind::Transparent;
    start.color = qRgb(10, 20, 30);
    LayoutDialogModel model(start, join::Direction::Horizontal, 0);
    model.setColorText("nonsense");

    model.ChooseColor(dialogs);  // cancelled: nothing changes
    ASSERT_EQ(dialogs.colorRequests.size(), 1);
    EXPECT_EQ(dialogs.colorRequests[0], qRgb(10, 20, 30));
    EXPECT_EQ(model.choice().background, BackgroundKind::Transparent);
    EXPECT_EQ(model.colorText(), "nonsense");

    dialogs.colorAnswers.enqueue(qRgb(200, 100, 0));
    model.ChooseColor(dialogs);
    EXPECT_EQ(model.choice().background, BackgroundKind::Color);
    EXPECT_EQ(model.choice().color, qRgb(200, 100, 0));
    EXPECT_EQ(model.colorText(), "#c86400");
    EXPECT_TRUE(model.canConfirm());
    EXPECT_EQ(Joined(model).background, qRgb(200, 100, 0));
}

// The schematic is the layout engine's arrangement of the placeholders: a grid wraps after
// `perLine` pictures, spacing and alignment show.
TEST(LayoutDialogModel, SchematicFollowsTheOptions) {
    struct Case {
        const char* name;
        join::Direction direction;
        int pictures;
        LayoutChoice layout;
        std::size_t placed;
        int lines;  // distinct rows (horizontal) or columns (vertical)
    };
    LayoutChoice grid;
    grid.perLine = 2;
    grid.gap = 5;
    grid.margin = 7;
    grid.alignment = join::Alignment::Center;
    const Case cases[] = {
        {"one row of the list's 4", join::Direction::Horizontal, 4, LayoutChoice(), 4, 1},
        {"placeholders for an empty list", join::Direction::Horizontal, 0, LayoutChoice(), 6, 1},
        {"an empty list's grid of 2 per row", join::Direction::Horizontal, 0, grid, 6, 3},
        {"the list's 2 in a grid of 2 per row", join::Direction::Horizontal, 2, grid, 2, 1},
        {"at most 12", join::Direction::Vertical, 500, LayoutChoice(), 12, 1},
        {"grid of 2 per row", join::Direction::Horizontal, 5, grid, 5, 3},
        {"grid of 2 per column", join::Direction::Vertical, 6, grid, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutDialogModel model(c.layout, c.direction, c.pictures);
        const std::vector<join::LayoutPart> parts = model.schematic();
        ASSERT_EQ(parts.size(), 1u);
        const join::LayoutPart& part = parts.front();
        ASSERT_EQ(part.pictures.size(), c.placed);
        std::set<int> lines;
        for (const join::Placement& p : part.pictures) {
            lines.insert(c.direction == join::Direction::Horizontal ? p.cell.top() : p.cell.left());
            // Every picture sits in its cell, inside the margin.
            EXPECT_TRUE(p.cell.contains(p.rect));
            EXPECT_GE(p.cell.left(), c.layout.margin);
            EXPECT_GE(p.cell.top(), c.layout.margin);
            EXPECT_LE(p.cell.right(), part.size.width() - 1 - c.layout.margin);
            EXPECT_LE(p.cell.bottom(), part.size.height() - 1 - c.layout.margin);
        }
        EXPECT_EQ(int(lines.size()), c.lines);
    }

    // Centred in a grid: the 48 x 32 placeholder beside the 32 x 48 one sits 8 pixels down, the
    // second column starts a gap after the first, and the third picture starts the next row,
    // centred in the first column.
    const LayoutDialogModel model(grid, join::Direction::Horizontal, 3);
    const join::LayoutPart part = model.schematic().front();
    ASSERT_EQ(part.pictures.size(), 3u);
    EXPECT_EQ(part.pictures[0].rect, QRect(7, 7 + 8, 48, 32));
    EXPECT_EQ(part.pictures[1].rect, QRect(7 + 48 + 5, 7, 32, 48));
    EXPECT_EQ(part.pictures[2].rect, QRect(7 + 4, 7 + 48 + 5, 40, 40));
    EXPECT_EQ(part.size, QSize(7 + 48 + 5 + 32 + 7, 7 + 48 + 5 + 40 + 7));
}

TEST(LayoutDialogModel, KnownSizesReplaceThePlaceholders) {
    LayoutDialogModel model(LayoutChoice(), join::Direction::Horizontal, 3);
    const std::vector<QSize> placeholders = model.pictureSizes();
    ASSERT_EQ(placeholders.size(), 3u);
    // The second entry's header could not be read; a fourth size lies beyond the list.
    model.setKnownSizes({QSize(300, 100), QSize(), QSize(20, 600), QSize(5, 5)});
    EXPECT_EQ(model.pictureSizes(),
              std::vector<QSize>({QSize(300, 100), placeholders[1], QSize(20, 600)}));
    const join::LayoutPart part = model.schematic().front();
    EXPECT_EQ(part.size, QSize(300 + placeholders[1].width() + 20, 600));
}

TEST(LayoutDialogModel, SchematicBackgroundAndCaptions) {
    LayoutChoice layout;
    layout.color = qRgb(1, 2, 3);
    LayoutDialogModel model(layout, join::Direction::Vertical, 0);
    EXPECT_EQ(model.schematicBackground(), join::kDefaultBackground);
    model.setBackground(BackgroundKind::Color);
    EXPECT_EQ(model.schematicBackground(), qRgb(1, 2, 3));
    model.setBackground(BackgroundKind::Transparent);
    EXPECT_EQ(model.schematicBackground(), std::nullopt);
    EXPECT_EQ(model.perLineCaption(), "Pictures per column:");
    EXPECT_EQ(LayoutDialogModel(layout, join::Direction::Horizontal, 0).perLineCaption(),
              "Pictures per row:");
}

}  // namespace
