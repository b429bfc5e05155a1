// Loads arbitrary bytes as a show document: every field, the background picture through a
// scratch file and its decoder, sprites with their pictures and sounds, and the slide objects.
#include "authoring/document_writer.h"
#include "core/base/memory_file.h"
#include "core/package/show_document.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// A private scratch folder for this fuzzing process, emptied after each input.
std::string MakeScratchFolder() {
    std::string pattern = "/tmp/showsaver-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    return pattern + "/";
}

// A complete document with two sprites, a background picture and slide objects, so that the
// fuzzer starts deep inside the layout instead of having to find it.
const showsaver::Bytes& SampleDocument() {
    using namespace showsaver;
    static const Bytes bytes = [] {
        // A 2 x 2 BMP of 24 bits.
        Bytes bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                     2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                     0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
        bmp.resize(70, 0x7F);
        authoring::DocumentSpec spec;
        spec.backgroundType = 0;
        spec.backgroundPicturePath = "bg.bmp";
        spec.backgroundPicture = bmp;
        authoring::SpriteSpec sprite;
        sprite.picturePath = "s.bmp";
        sprite.picture = bmp;
        sprite.phaseCount = 2;
        sprite.phaseDurations = {1, 2};
        sprite.collisionSound = {'R', 'I', 'F', 'F'};
        spec.sprites = {sprite, sprite};
        spec.slides = {authoring::SlideSpec{}, authoring::SlideSpec{}};
        spec.slides[0].block1 = {1, 2, 3};
        return authoring::WriteDocument(spec);
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    static headless::HeadlessHost host;
    static const std::string scratch = MakeScratchFolder();
    TheScratchState().scratchFolder = scratch;
    host.messages.clear();

    // An odd first byte lays the rest of the input over the sample document at the position the
    // next two bytes give; an even one takes the rest as the whole document.
    Bytes stream;
    if (size >= 3 && (data[0] & 1) != 0) {
        stream = SampleDocument();
        std::size_t at = static_cast<std::size_t>(data[1] | (data[2] << 8)) % stream.size();
        for (std::size_t i = 3; i < size; ++i, ++at) {
            if (at < stream.size()) {
                stream[at] = data[i];
            } else {
                stream.push_back(data[i]);
            }
        }
    } else if (size > 0) {
        stream.assign(data + 1, data + size);
    }
    MemoryFile file(stream);
    CScreenSaverDoc document;
    (void)document.LoadShowDocument(file, 0);
    DeleteScratchFiles();
    return 0;
}
