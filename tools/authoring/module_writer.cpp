/*
 * Writes one ModuleSong as a ProTracker MOD, Scream Tracker S3M or FastTracker XM file. Each
 * writer puts out a header, the order list, the patterns and the samples in its format's layout.
 * Grid turns a pattern's note list into a row-by-channel table of pointers, and NoteOf reduces a
 * cell to an index into kPeriods or -1. MOD carries speed and tempo as effect notes added to the
 * first pattern played, while S3M and XM store them in the header. The S3M writer reserves pointer
 * fields and fills them in once each 16-byte-aligned block's place is known.
 */
#include "authoring/module_writer.h"

#include <algorithm>
#include <array>

namespace showsaver::authoring {

namespace {

// ProTracker's periods of the notes C-1 to B-3 at finetune 0.
constexpr std::array<std::uint16_t, 36> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
// MOD effect F. WriteModModule adds notes with it for speed and tempo, and WriteS3mModule turns it
// into command A for parameters below 32 and T otherwise.
constexpr int kSetSpeedEffect = 0xF;
// Scream Tracker's commands A (set speed) and T (set tempo).
constexpr int kS3mSetSpeed = 1;
constexpr int kS3mSetTempo = 20;

// MOD stores its words big-endian; only the low 16 bits of value are kept.
void AppendBE16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Text in a fixed field, cut or padded with NULs.
void AppendText(Bytes& out, const std::string& text, std::size_t size) {
    // Empty text yields size zero bytes, which the S3M and XM writers use to reserve or clear
    // space.
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

// S3M pointers count 16-byte paragraphs, so every block they point at has to start at a multiple
// of 16.
void PadTo(Bytes& out, std::size_t alignment) {
    while (out.size() % alignment != 0) {
        out.push_back(0);
    }
}

// Overwrites two bytes that must already exist at `at`, keeping the low 16 bits of value.
void PutLE16(Bytes& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The song's notes as a grid: pattern, row, channel.
[[nodiscard]] std::vector<const ModuleNote*> Grid(const ModuleSong& song,
                                                  const std::vector<ModuleNote>& pattern) {
    // Cells stay null where no note falls; notes outside the song's rows or channels are dropped,
    // and when two notes share a cell the later one in the list wins. The pointers refer into
    // pattern, which has to outlive the result.
    std::vector<const ModuleNote*> cells(static_cast<std::size_t>(song.rows * song.channels),
                                         nullptr);
    for (const ModuleNote& note : pattern) {
        if (note.row >= 0 && note.row < song.rows && note.channel >= 0 &&
            note.channel < song.channels) {
            cells[static_cast<std::size_t>(note.row * song.channels + note.channel)] = &note;
        }
    }
    return cells;
}

// Notes 0 to 35 pass; a null cell, a negative note or note 36 and up all give -1 (no note).
[[nodiscard]] int NoteOf(const ModuleNote* cell) {
    return cell != nullptr && cell->note >= 0 && cell->note < static_cast<int>(kPeriods.size())
               ? cell->note
               : -1;
}

} // namespace

Bytes WriteModModule(const ModuleSong& song) {
    Bytes out;
    AppendText(out, song.title, 20);
    for (std::size_t i = 0; i < 31; ++i) {
        if (i < song.samples.size()) {
            const ModuleSample& sample = song.samples[i];
            AppendText(out, sample.name, 22);
            // Lengths and loop start are stored in words, so a 301-byte sample is written as 150.
            AppendBE16(out, static_cast<std::uint32_t>(sample.data.size() / 2));
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(sample.volume));
            AppendBE16(out, sample.loopStart / 2);
            // An unlooped sample gets the repeat length 1, the same value the empty slots below
            // carry.
            AppendBE16(out, sample.loopLength != 0 ? sample.loopLength / 2 : 1);
        } else {
            AppendText(out, {}, 22);
            AppendBE16(out, 0);
            out.push_back(0);
            out.push_back(0);
            AppendBE16(out, 0);
            AppendBE16(out, 1);
        }
    }
    // The song length, the byte 127, then the order list padded with zeros to 128 entries.
    out.push_back(static_cast<std::uint8_t>(song.order.size()));
    out.push_back(127);
    for (std::size_t i = 0; i < 128; ++i) {
        out.push_back(i < song.order.size() ? static_cast<std::uint8_t>(song.order[i]) : 0);
    }
    // Four channels give "M.K."; 8 gives "8CHN"; 10 gives "10CHN", which AppendText cuts to
    // "10CH".
    const std::string signature =
        song.channels == 4 ? "M.K." : std::to_string(song.channels) + "CHN";
    AppendText(out, signature, 4);
    for (std::size_t p = 0; p < song.patterns.size(); ++p) {
        std::vector<ModuleNote> notes = song.patterns[p];
        // The pattern played first (order[0], or pattern 0 for an empty order) gets extra effect-F
        // notes for a speed other than 6 and a tempo other than 125. Being appended last, they
        // replace whatever Grid had in their cells.
        if (p == (song.order.empty() ? 0 : static_cast<std::size_t>(song.order[0]))) {
            if (song.speed != 6) {
                notes.push_back({0, song.channels - 1, -1, 0, kSetSpeedEffect, song.speed});
            }
            if (song.tempo != 125) {
                notes.push_back({0, song.channels - 2, -1, 0, kSetSpeedEffect, song.tempo});
            }
        }
        const std::vector<const ModuleNote*> cells = Grid(song, notes);
        // Each cell is four bytes: sample high nibble with the period's top 4 bits, period low
        // byte, sample low nibble with effect, parameter. Note 0 (period 856 = 0x358) with sample
        // 1 gives 0x03, 0x58, 0x10 | effect.
        for (const ModuleNote* cell : cells) {
            const int note = NoteOf(cell);
            const int period = note >= 0 ? kPeriods[static_cast<std::size_t>(note)] : 0;
            const int sample = cell != nullptr ? cell->sample : 0;
            const int effect = cell != nullptr ? cell->effect : 0;
            const int parameter = cell != nullptr ? cell->parameter : 0;
            out.push_back(static_cast<std::uint8_t>((sample & 0xF0) | (period >> 8)));
            out.push_back(static_cast<std::uint8_t>(period));
            out.push_back(static_cast<std::uint8_t>(((sample & 0x0F) << 4) | (effect & 0x0F)));
            out.push_back(static_cast<std::uint8_t>(parameter));
        }
    }
    for (const ModuleSample& sample : song.samples) {
        // Lengths are counted in words, so an odd last byte is left out.
        const std::size_t length = sample.data.size() & ~std::size_t{1};
        for (std::size_t i = 0; i < length; ++i) {
            // The signed sample bytes are copied unchanged, after all the pattern data.
            out.push_back(static_cast<std::uint8_t>(sample.data[i]));
        }
    }
    return out;
}

Bytes WriteS3mModule(const ModuleSong& song) {
    // The order list of an S3M file has an even length; 255 marks its end.
    std::vector<int> order = song.order;
    order.push_back(255);
    if (order.size() % 2 != 0) {
        order.push_back(255);
    }
    Bytes out;
    AppendText(out, song.title, 28);
    out.push_back(0x1A);
    out.push_back(16); // a Scream Tracker 3 module
    AppendLE16(out, 0);
    AppendLE16(out, static_cast<std::uint16_t>(order.size()));
    AppendLE16(out, static_cast<std::uint16_t>(song.samples.size()));
    AppendLE16(out, static_cast<std::uint16_t>(song.patterns.size()));
    AppendLE16(out, 0);      // flags
    AppendLE16(out, 0x1320); // made with Scream Tracker 3.20
    AppendLE16(out, 2);      // unsigned samples
    AppendText(out, "SCRM", 4);
    out.push_back(64); // global volume
    out.push_back(static_cast<std::uint8_t>(song.speed));
    out.push_back(static_cast<std::uint8_t>(song.tempo));
    out.push_back(0x80 | 48); // stereo, master volume 48
    out.push_back(0);         // no click removal
    out.push_back(0);         // no panning table
    AppendText(out, {}, 8);
    AppendLE16(out, 0);
    // Channels alternate left (0-7) and right (8-15); the rest are unused.
    for (int c = 0; c < 32; ++c) {
        // Channel 0 gets setting 0, 1 gets 8, 2 gets 1, 3 gets 9; unused slots get 255.
        out.push_back(c < song.channels ? static_cast<std::uint8_t>((c / 2) + (c % 2 ? 8 : 0))
                                        : 255);
    }
    for (int entry : order) {
        out.push_back(static_cast<std::uint8_t>(entry));
    }
    // Both pointer tables start as zeros and are filled by PutLE16 as each instrument and pattern
    // is placed.
    const std::size_t instrumentPointers = out.size();
    AppendText(out, {}, 2 * song.samples.size());
    const std::size_t patternPointers = out.size();
    AppendText(out, {}, 2 * song.patterns.size());

    std::vector<std::size_t> instrumentAt;
    for (std::size_t i = 0; i < song.samples.size(); ++i) {
        PadTo(out, 16);
        // The pointer is the block's offset in paragraphs: an instrument at offset 0x1A0 is stored
        // as 26.
        PutLE16(out, instrumentPointers + 2 * i, static_cast<std::uint32_t>(out.size() / 16));
        instrumentAt.push_back(out.size());
        const ModuleSample& sample = song.samples[i];
        out.push_back(1); // a sample
        AppendText(out, {}, 12);
        // Offsets 13 to 15 of the instrument: the high byte of the data's paragraph at 13, its low
        // word at 14.
        AppendText(out, {}, 3); // the data's place, filled in below
        AppendLE32(out, static_cast<std::uint32_t>(sample.data.size()));
        AppendLE32(out, sample.loopStart);
        // The loop end is stored, computed as start plus length.
        AppendLE32(out, sample.loopStart + sample.loopLength);
        out.push_back(static_cast<std::uint8_t>(sample.volume));
        out.push_back(0);
        out.push_back(0);                              // not packed
        out.push_back(sample.loopLength != 0 ? 1 : 0); // looped
        AppendLE32(out, 8363);                         // C-4 plays at 8363 Hz
        AppendText(out, {}, 12);
        AppendText(out, sample.name, 28);
        AppendText(out, "SCRS", 4);
    }
    for (std::size_t p = 0; p < song.patterns.size(); ++p) {
        PadTo(out, 16);
        PutLE16(out, patternPointers + 2 * p, static_cast<std::uint32_t>(out.size() / 16));
        const std::size_t start = out.size();
        // Placeholder for the packed pattern's length, which is set at the end and counts these
        // two bytes too.
        AppendLE16(out, 0);
        const std::vector<const ModuleNote*> cells = Grid(song, song.patterns[p]);
        for (int row = 0; row < song.rows; ++row) {
            for (int channel = 0; channel < song.channels; ++channel) {
                const ModuleNote* cell =
                    cells[static_cast<std::size_t>(row * song.channels + channel)];
                if (cell == nullptr) {
                    continue;
                }
                const int note = NoteOf(cell);
                // The channel number goes in the low bits; 0x20 means note and sample follow, 0x80
                // means command and value follow. Only the set-speed effect is carried over; other
                // effects are not written.
                int what = channel;
                if (note >= 0 || cell->sample != 0) {
                    what |= 0x20;
                }
                const bool speed = cell->effect == kSetSpeedEffect;
                if (speed) {
                    what |= 0x80;
                }
                out.push_back(static_cast<std::uint8_t>(what));
                if ((what & 0x20) != 0) {
                    // Octave in the high nibble: C-1 of ProTracker is C-4 here.
                    out.push_back(
                        note >= 0 ? static_cast<std::uint8_t>(((note / 12 + 4) << 4) | (note % 12))
                                  : 255);
                    out.push_back(static_cast<std::uint8_t>(cell->sample));
                }
                if (speed) {
                    out.push_back(cell->parameter < 32 ? kS3mSetSpeed : kS3mSetTempo);
                    out.push_back(static_cast<std::uint8_t>(cell->parameter));
                }
            }
            // A zero byte ends every row, even an empty one.
            out.push_back(0);
        }
        PutLE16(out, start, static_cast<std::uint32_t>(out.size() - start));
    }
    for (std::size_t i = 0; i < song.samples.size(); ++i) {
        PadTo(out, 16);
        // Data at offset 0x12340 is paragraph 0x1234: byte 0x00 goes at offset 13, word 0x1234 at
        // offset 14.
        const std::uint32_t paragraph = static_cast<std::uint32_t>(out.size() / 16);
        out[instrumentAt[i] + 13] = static_cast<std::uint8_t>(paragraph >> 16);
        PutLE16(out, instrumentAt[i] + 14, paragraph);
        for (std::int8_t value : song.samples[i].data) {
            // Signed values are shifted to unsigned, as the header's sample format 2 declares:
            // -128 becomes 0, 0 becomes 128.
            out.push_back(static_cast<std::uint8_t>(value + 128));
        }
    }
    return out;
}

Bytes WriteXmModule(const ModuleSong& song) {
    Bytes out;
    AppendText(out, "Extended Module: ", 17);
    AppendText(out, song.title, 20);
    out.push_back(0x1A);
    AppendText(out, "showsaver", 20);
    AppendLE16(out, 0x0104);
    // Counted from this field: nine 16- or 32-bit fields (4 + 8 × 2 = 20 bytes) plus the 256-entry
    // order table make 276.
    AppendLE32(out, 276); // the header from here on
    AppendLE16(out, static_cast<std::uint16_t>(song.order.size()));
    AppendLE16(out, 0); // restart position
    AppendLE16(out, static_cast<std::uint16_t>(song.channels));
    AppendLE16(out, static_cast<std::uint16_t>(song.patterns.size()));
    AppendLE16(out, static_cast<std::uint16_t>(song.samples.size()));
    AppendLE16(out, 1); // linear frequencies
    AppendLE16(out, static_cast<std::uint16_t>(song.speed));
    AppendLE16(out, static_cast<std::uint16_t>(song.tempo));
    for (std::size_t i = 0; i < 256; ++i) {
        out.push_back(i < song.order.size() ? static_cast<std::uint8_t>(song.order[i]) : 0);
    }
    for (const std::vector<ModuleNote>& pattern : song.patterns) {
        // The pattern header is 9 bytes: this length, packing type, rows and packed size. Every
        // cell is written unpacked as 5 bytes, so 64 rows of 4 channels give 1280.
        AppendLE32(out, 9);
        out.push_back(0);
        AppendLE16(out, static_cast<std::uint16_t>(song.rows));
        AppendLE16(out, static_cast<std::uint16_t>(song.rows * song.channels * 5));
        for (const ModuleNote* cell : Grid(song, pattern)) {
            const int note = NoteOf(cell);
            // Note 1 is C-0; ProTracker's C-1 is C-4 here (49).
            out.push_back(note >= 0 ? static_cast<std::uint8_t>(note + 49) : 0);
            out.push_back(static_cast<std::uint8_t>(cell != nullptr ? cell->sample : 0));
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(cell != nullptr ? cell->effect : 0));
            out.push_back(static_cast<std::uint8_t>(cell != nullptr ? cell->parameter : 0));
        }
    }
    // The instrument fields written add up to 4 + 22 + 1 + 2 + 4 + 96 + 96 + 14 + 2 + 2 = 243, so
    // the padding loop below only guards that size.
    constexpr std::uint32_t kInstrumentHeaderSize = 243;
    constexpr std::uint32_t kSampleHeaderSize = 40;
    for (const ModuleSample& sample : song.samples) {
        const std::size_t start = out.size();
        AppendLE32(out, kInstrumentHeaderSize);
        AppendText(out, sample.name, 22);
        out.push_back(0);
        AppendLE16(out, 1); // one sample
        AppendLE32(out, kSampleHeaderSize);
        AppendText(out, {}, 96);      // every note plays sample 0
        AppendText(out, {}, 48 + 48); // no envelopes
        AppendText(out, {}, 14);      // envelope counts, points, types and vibrato
        AppendLE16(out, 0);           // no fade-out
        AppendLE16(out, 0);
        while (out.size() - start < kInstrumentHeaderSize) {
            out.push_back(0);
        }
        // The sample header is 40 bytes: three 32-bit fields, six single bytes and the 22-byte
        // name.
        AppendLE32(out, static_cast<std::uint32_t>(sample.data.size()));
        AppendLE32(out, sample.loopStart);
        AppendLE32(out, sample.loopLength);
        out.push_back(static_cast<std::uint8_t>(sample.volume));
        out.push_back(0);                              // finetune
        // Type 1 is a forward loop with 8-bit data; 0 plays once.
        out.push_back(sample.loopLength != 0 ? 1 : 0); // forward loop, 8-bit
        out.push_back(128);                            // centre
        out.push_back(0);                              // relative note
        out.push_back(0);
        AppendText(out, sample.name, 22);
        // Sample data is stored as differences from the previous value.
        std::int8_t previous = 0;
        for (std::int8_t value : sample.data) {
            // The difference wraps in eight bits: data 10, 12, 5 is stored as 10, 2, -7 (0xF9).
            out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(value - previous)));
            previous = value;
        }
    }
    return out;
}

} // namespace showsaver::authoring
