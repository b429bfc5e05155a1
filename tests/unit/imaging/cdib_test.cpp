/*
 * Tests CDIB, which holds one HDIB and a palette rebuilt from that picture's colour table on each
 * SetDib, Copy, load or conversion. The tests cover its empty state, byte-for-byte copying,
 * conversions that replace the picture only when they succeed, LoadFile choosing a decoder from a
 * type name or the path's extension, and Serialize reading a presence dword and a raw block
 * through an ArchiveReader. CdibFiles writes sample files into a temporary folder, and Load runs
 * the archive reader over stream bytes and turns ArchiveException into a null result.
 */
#include "authoring/archive_writer.h"
#include "core/base/memory_file.h"
#include "core/imaging/bmp_file.h"
#include "core/imaging/cdib.h"
#include "core/package/document_classes.h"
#include "hosts/headless/headless_host.h"
#include "support/picture_writers.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <png.h>

namespace showsaver {
namespace {

using authoring::ArchiveWriter;

// The colour table of a 4-bit picture made by DibCreate as a palette: the 16-colour sequence.
PaletteEntry SixteenColour(std::size_t i) {
    // The entries DibCreate gives a 4-bit picture, in table order; the fourth byte of each is 0.
    const PaletteEntry colours[16] = {
        {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
        {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
        {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
        {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
    };
    return colours[i];
}

TEST(CDIB, StartsEmptyWithItsReservedValues) {
    const CDIB dib;
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(dib.GetWidth(), 0);
    EXPECT_EQ(dib.GetHeight(), 0);
    EXPECT_EQ(dib.GetBitCount(), 0);
    EXPECT_EQ(dib.GetReserved1(), 0);
    // A fresh object has Reserved1 0 and Reserved2 -1.
    EXPECT_EQ(dib.GetReserved2(), -1);
    EXPECT_TRUE(dib.GetPalette().empty());
}

TEST(CDIB, BuildsThePaletteFromTheColourTableOfThePictureItHolds) {
    CDIB dib;
    // A 4-bit picture has 16 table entries, and the palette copies each one.
    dib.SetDib(DibCreate(5, 3, 4));
    EXPECT_EQ(dib.GetWidth(), 5);
    EXPECT_EQ(dib.GetHeight(), 3);
    EXPECT_EQ(dib.GetBitCount(), 4);
    ASSERT_EQ(dib.GetPalette().size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(dib.GetPalette()[i], SixteenColour(i)) << i;
    }

    // A picture without colour table takes the old palette away with the old picture.
    dib.SetDib(DibCreate(2, 2, 24));
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_TRUE(dib.GetPalette().empty());

    dib.SetDib(DibCreate(1, 1, 8));
    dib.Clear();
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_TRUE(dib.GetPalette().empty());
}

TEST(CDIB, CopiesThePictureByteForByte) {
    CDIB source;
    HDIB picture = DibCreate(3, 2, 8);
    DibBits(picture)[2] = 99;
    source.SetDib(std::move(picture));
    CDIB copy;
    copy.SetDib(DibCreate(9, 9, 24));
    // Copy replaces the 9 × 9 picture with a separate buffer of the source's bytes and rebuilds
    // the 256-entry palette of the 8-bit source; Reserved2 stays -1.
    copy.Copy(source);
    ASSERT_EQ(copy.GetDib().Size(), source.GetDib().Size());
    EXPECT_NE(copy.GetDib().Data(), source.GetDib().Data());
    EXPECT_EQ(DibBits(copy.GetDib())[2], 99);
    EXPECT_EQ(copy.GetPalette().size(), 256u);
    EXPECT_EQ(copy.GetReserved2(), -1);
}

TEST(CDIB, ConvertsItsPictureInPlaceAndKeepsItWhenTheConversionRefusesIt) {
    CDIB dib;
    dib.SetDib(DibCreate(4, 4, 24));
    EXPECT_TRUE(dib.Resample(8, 2));
    EXPECT_EQ(dib.GetWidth(), 8);
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetBitCount(), 24);
    // A failed conversion leaves the 8 × 2 picture in place.
    EXPECT_FALSE(dib.Resample(0, 2));
    EXPECT_EQ(dib.GetWidth(), 8);

    EXPECT_TRUE(dib.ToRgba32());
    EXPECT_EQ(dib.GetBitCount(), 32);
    // Flattening the 32-bit picture against white yields 24 bits.
    EXPECT_TRUE(dib.Flatten(MakeColorRef(255, 255, 255)));
    EXPECT_EQ(dib.GetBitCount(), 24);

    // Indexed pictures can't be resampled, and those below 8 bits are not flattened.
    dib.SetDib(DibCreate(4, 4, 4));
    EXPECT_FALSE(dib.Resample(8, 8));
    EXPECT_FALSE(dib.Flatten(MakeColorRef(255, 255, 255)));
    EXPECT_EQ(dib.GetBitCount(), 4);
    EXPECT_EQ(dib.GetPalette().size(), 16u);
    // Nor are 16-bit pictures, which have no conversion to 32 bits with alpha either.
    dib.SetDib(DibCreate(4, 4, 16));
    EXPECT_FALSE(dib.ToRgba32());
    EXPECT_FALSE(dib.Flatten(MakeColorRef(255, 255, 255)));
    EXPECT_EQ(dib.GetBitCount(), 16);
}

class CdibFiles : public ::testing::Test {
protected:
    headless::HeadlessHost host;
    showsaver::testing::TempFolder folder;
    // Writes the bytes to a file in the temporary folder and returns its full path.
    std::string Write(const char* name, const Bytes& bytes) {
        std::ofstream(folder.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return (folder.Path() / name).string();
    }
};

TEST_F(CdibFiles, LoadFileDecodesByTheKindOfTheTypeNameOrThePath) {
    testing::PngPicture png;
    png.width = 2;
    png.height = 1;
    png.bitDepth = 8;
    png.colorType = PNG_COLOR_TYPE_GRAY;
    png.rows = {{1, 2}};
    const std::string pngPath = Write("sprite.png", testing::WritePng(png));
    // The same PNG bytes under an extension that names no picture kind.
    const std::string pngWithoutExtension = Write("sprite.dat", testing::WritePng(png));
    ASSERT_EQ(WriteBmpFile(DibCreate(3, 1, 24), (folder.Path() / "back.bmp").string()),
              kBmpWritten);
    const Bytes jpeg = testing::WriteJpeg(2, 2, 1, Bytes(4, 128));
    const std::string jpegPath = Write("intro.JPG", jpeg);

    CDIB dib;
    // An 8-bit grey PNG loads as an 8-bit picture with a full 256-entry palette.
    EXPECT_TRUE(dib.LoadFile(pngPath, ""));
    EXPECT_EQ(dib.GetBitCount(), 8);
    EXPECT_EQ(dib.GetPalette().size(), 256u);

    EXPECT_TRUE(dib.LoadFile((folder.Path() / "back.bmp").string(), ""));
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_TRUE(dib.GetPalette().empty());

    // The upper-case extension ".JPG" still selects the JPEG decoder.
    EXPECT_TRUE(dib.LoadFile(jpegPath, ""));
    EXPECT_EQ(dib.GetBitCount(), 24);

    // With no type name the kind comes from the path; a failed load leaves the object empty.
    EXPECT_FALSE(dib.LoadFile(pngWithoutExtension, "")) << "unknown kind";
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_TRUE(dib.LoadFile(pngWithoutExtension, "x.png")) << "the type name decides";
    // A non-empty type name overrides the path, so PNG bytes sent to the BMP reader fail and clear
    // the earlier picture and palette.
    EXPECT_FALSE(dib.LoadFile(pngPath, "x.bmp")) << "a PNG read as BMP fails";
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_TRUE(dib.GetPalette().empty());

    EXPECT_FALSE(dib.LoadFile("", ""));
    EXPECT_FALSE(dib.LoadFile((folder.Path() / "absent.png").string(), ""));
    EXPECT_FALSE(dib.LoadFile(folder.Path().string(), "a.png")) << "a folder is not a file";
}

// Loads one CDIB from stream bytes; nothing when the archive reader gives up.
std::shared_ptr<CDIB> Load(const Bytes& stream, CDIB* into = nullptr) {
    // Serialize or ReadObjectAs can throw ArchiveException, which becomes a null result.
    MemoryFile file(stream);
    ArchiveReader reader(file, 0, DocumentClasses());
    try {
        // With a target, the stream is read into that existing object and nothing is returned.
        if (into != nullptr) {
            into->Serialize(reader);
            return nullptr;
        }
        return reader.ReadObjectAs<CDIB>();
    } catch (const ArchiveException&) {
        return nullptr;
    }
}

TEST(CdibSerialize, LoadsTheBlockAndItsPalette) {
    const HDIB picture = DibCreate(2, 2, 4);
    ArchiveWriter writer;
    (void)writer.WriteObject("CDIB", 0, nullptr, [&](ArchiveWriter& w) {
        w.WriteDword(1);
        w.WriteRawBlock(picture.View());
    });
    const auto dib = Load(writer.Data());
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib->GetDib().Size(), picture.Size());
    EXPECT_EQ(Bytes(dib->GetDib().Data(), dib->GetDib().Data() + picture.Size()),
              Bytes(picture.Data(), picture.Data() + picture.Size()));
    EXPECT_EQ(dib->GetPalette().size(), 16u);
    EXPECT_EQ(dib->GetPalette()[9], SixteenColour(9));
}

TEST(CdibSerialize, EmptiesTheObjectWhenNoPictureIsPresent) {
    CDIB dib;
    dib.SetDib(DibCreate(2, 2, 8));
    ArchiveWriter writer;
    // A bare dword 0 with no object wrapper: no picture follows, so Serialize must empty the
    // object.
    writer.WriteDword(0);
    (void)Load(writer.Data(), &dib);
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_TRUE(dib.GetPalette().empty());
}

TEST(CdibSerialize, StopsTheLoadWhenTheBlockIsCutShort) {
    ArchiveWriter writer;
    (void)writer.WriteObject("CDIB", 0, nullptr, [](ArchiveWriter& w) {
        w.WriteDword(1);
        // The block claims 5000 bytes but only 100 follow, so the load throws.
        w.WriteDword(5000); // more than follows
        w.WriteBytes(Bytes(100, 0));
    });
    EXPECT_FALSE(Load(writer.Data()));

    ArchiveWriter wrongSchema;
    (void)wrongSchema.WriteObject("CDIB", 1, nullptr, [](ArchiveWriter& w) { w.WriteDword(0); });
    EXPECT_FALSE(Load(wrongSchema.Data()));
}

} // namespace
} // namespace showsaver
