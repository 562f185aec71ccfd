// Share on the desktop build: the result's picture goes into the user's pictures folder (here a
// temporary one) and the screen says where.
#include "../support/TempFiles.h"
#include "LooksFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIManager.h"

#include <cstdlib>

using namespace looks_test;

namespace {
class Share : public LooksTest {};
} // namespace

TEST_F(Share, SharingTheResultWritesItsPictureAndSaysWhere) {
    testsupport::TempDir pictures;
    // Nothing creates this folder here, so sharing has to make it. The space in its name also
    // checks that the path survives whole on disk and in the note.
    const std::filesystem::path folder = pictures.path / "My Pictures";
    // The last argument replaces a value already set. The variable belongs to the whole process,
    // so the end of the test removes it again.
    setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    ToStartScreen();
    StartMatch(false);
    UIManager::Instance->SetMenuIndex(UIManager::EnumMenu::Win);
    RunFor(1.0);
    UIGameOver& result = *UIGameOver::Instance;
    // The second round shares the same result again, which must produce a new file name rather
    // than reuse the first.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        ui->Tap(ui->ScreenRect(result.BtnFx->gameObject()).Center());
        engine->StepHeadless();
        ASSERT_FALSE(result.LastShare().empty());
        EXPECT_EQ(result.LastShare().parent_path(), folder) << "the folder is made when missing";
        // Reading the file back proves that it is a complete image, not just a name that was
        // reported.
        const bb::PixelImage picture = bb::PixelImage::LoadFile(result.LastShare());
        EXPECT_EQ(picture.Size(), glm::ivec2(kWidth, kHeight));
        ASSERT_TRUE(result._ShareNote->gameObject().ActiveInHierarchy());
        EXPECT_NE(result._ShareNote->GetText().find(result.LastShare().string()), std::string::npos)
            << result._ShareNote->GetText();
    }
    int files = 0;
    // The comparison adds 1 for a .png and 0 for other entries.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".png";
    EXPECT_EQ(files, 2) << "a second share does not overwrite the first";
    RunFor(UIGameOver::kNoteSeconds + 0.1);
    EXPECT_FALSE(result._ShareNote->gameObject().ActiveInHierarchy()) << "the note goes after a while";
    unsetenv("XDG_PICTURES_DIR");
}
