#include "picture_test_support.h"

#include "errors.h"
#include "picture_file.h"

#include <filesystem>

namespace trazolo {
namespace {

using test::messageOf;

class PictureFile : public ::testing::Test {
protected:
    std::string copyOf(const char* data, const char* name)
    {
        const std::string path = folder_.path(name);
        std::filesystem::copy_file(test::testData(data), path);
        return path;
    }
    test::TempFolder folder_;
};

TEST_F(PictureFile, ExtensionIsComparedWithoutRegardToCase)
{
    const LoadedPicture loaded = ReadPictureFile(copyOf("bmp/good/pal8.bmp", "DESSIN.BMP"));
    EXPECT_EQ(loaded.Kind, PictureKind::Bitmap);
    EXPECT_EQ(loaded.Picture.width(), 127);
    EXPECT_EQ(ReadPictureFile(copyOf("ico/python.ico", "Icone.Ico")).Kind, PictureKind::Icon);
}

struct ExtensionCase {
    const char* name;
    const char* message;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }

class UnknownExtension : public PictureFile, public ::testing::WithParamInterface<ExtensionCase> {};

// Refused by name alone, whether or not the file exists: the extension
// is shown as written.
TEST_P(UnknownExtension, IsRefusedByName)
{
    const std::string path = copyOf("bmp/good/pal8.bmp", GetParam().name);
    EXPECT_EQ(messageOf([&] { ReadPictureFile(path); }), GetParam().message);
    EXPECT_EQ(messageOf([&] { ReadPictureFile(folder_.path("absent-") + GetParam().name); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Names, UnknownExtension,
                         ::testing::Values(ExtensionCase{"dessin.xyz", "Extension de fichier graphique inconnue (.xyz)"},
                                           ExtensionCase{"dessin.Png", "Extension de fichier graphique inconnue (.Png)"},
                                           ExtensionCase{"dessin", "Extension de fichier graphique inconnue (.)"},
                                           ExtensionCase{"dessin.bmp.old",
                                                         "Extension de fichier graphique inconnue (.old)"}));

TEST_F(PictureFile, FileThatCannotBeOpenedNamesItsFullPath)
{
    const std::string missing = folder_.path("absent.bmp");
    EXPECT_EQ(messageOf([&] { ReadPictureFile(missing); }), "Ne peut ouvrir le fichier " + missing);
    const std::string folder = folder_.path("dossier.wmf");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(messageOf([&] { ReadPictureFile(folder); }), "Ne peut ouvrir le fichier " + folder);
}

TEST_F(PictureFile, DotInAFolderNameIsNotAnExtension)
{
    std::filesystem::create_directory(folder_.path("images.bmp"));
    const std::string path = folder_.path("images.bmp/dessin");
    test::writeText(path, "BM");
    EXPECT_EQ(messageOf([&] { ReadPictureFile(path); }), "Extension de fichier graphique inconnue (.)");
}

// Bitmap data saved under an icon's name is read by the icon reader.
TEST_F(PictureFile, BitmapSavedUnderAnIconNameDoesNotReadBack)
{
    const std::string path = folder_.path("dessin.ico");
    WriteBitmapFile(path, Bitmap(8, 8, clRed), std::nullopt);
    EXPECT_EQ(messageOf([&] { ReadPictureFile(path); }), "Image icône incorrecte");
}

} // namespace
} // namespace trazolo
