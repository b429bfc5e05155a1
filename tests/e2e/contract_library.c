/* A module-music library written only from its documented contract, in C: the four entry points
 * under their decorated names (by the .def file beside it), the argument block as the contract
 * lays it out, and the address of the waveOut handle it plays on. It plays silence on the
 * default wave device and writes what it sees to the file named by CONTRACT_LIBRARY_LOG:
 *   "play PATH"       a playback began
 *   "device"          its wave device is open
 *   "held"            its device stopped taking buffers for 400 ms (the player paused it)
 *   "resumed"         the device takes buffers again
 *   "overwritten"     someone wrote into its handle or the words around it
 *   "stop"            the playback saw the stop request and left its loop
 * Test code only; never shipped. */
#include <windows.h>

#include <mmsystem.h>
#include <stdio.h>
#include <string.h>

/* The argument block: 256 bytes of path, then pointers and 32-bit words in the documented order,
 * at the natural alignment of the build. */
struct ModArgs {
    char path[256];
    volatile LONG* finished;
    volatile LONG* positionMs;
    volatile LONG* lengthMs;
    HWND notifyWindow;
    HANDLE mutex;
    volatile LONG stopRequest;
    volatile LONG loopLeft;
    LONG reserved;
    volatile LONG seekRequest;
    volatile LONG seekTarget;
    void* moduleInfo;
};

/* The handle the player steers, between two guard words. */
static struct {
    DWORD before;
    HWAVEOUT handle;
    DWORD after;
} g_device = {0xC0FFEE11u, NULL, 0xC0FFEE22u};
static volatile LONG g_playing = 0;

static void Note(const char* text) {
    char path[MAX_PATH + 1];
    FILE* log = NULL;
    DWORD length = GetEnvironmentVariableA("CONTRACT_LIBRARY_LOG", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    log = fopen(path, "a");
    if (log != NULL) {
        fprintf(log, "%s\n", text);
        fclose(log);
    }
}

static int SlotIntact(HWAVEOUT expected) {
    return g_device.before == 0xC0FFEE11u && g_device.after == 0xC0FFEE22u &&
           g_device.handle == expected;
}

int IsInMMPlayC(void) {
    return g_playing != 0;
}

unsigned char GetMmpBpmC(void) {
    return 125;
}

HWAVEOUT* MMPGetModHWavOutC(void) {
    return &g_device.handle;
}

int DoMMPlayC(struct ModArgs* args) {
    enum { kBuffers = 2, kFrames = 4410 };
    static short samples[kBuffers][kFrames * 2];
    WAVEHDR headers[kBuffers];
    WAVEFORMATEX format;
    HANDLE done = CreateEventA(NULL, FALSE, FALSE, NULL);
    HWAVEOUT device = NULL;
    char line[300];
    int i;
    int held = 0;
    int overwritten = 0;
    DWORD lastDone = GetTickCount();

    InterlockedExchange(&g_playing, 1);
    snprintf(line, sizeof(line), "play %.256s", args->path);
    Note(line);
    memset(headers, 0, sizeof(headers));
    memset(&format, 0, sizeof(format));
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 176400;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, (DWORD_PTR)done, 0, CALLBACK_EVENT) ==
        MMSYSERR_NOERROR) {
        g_device.handle = device;
        Note("device");
        for (i = 0; i < kBuffers; ++i) {
            headers[i].lpData = (LPSTR)samples[i];
            headers[i].dwBufferLength = sizeof(samples[i]);
            waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR));
            headers[i].dwFlags |= WHDR_DONE;
        }
    }
    *args->lengthMs = 600000;

    for (;;) {
        LONG stop;
        WaitForSingleObject(args->mutex, INFINITE);
        stop = args->stopRequest;
        if (stop) {
            args->loopLeft = 1;
        }
        ReleaseMutex(args->mutex);
        if (!overwritten && !SlotIntact(device)) {
            overwritten = 1;
            Note("overwritten");
        }
        if (stop) {
            break;
        }
        if (device == NULL) {
            Sleep(20);
            continue;
        }
        for (i = 0; i < kBuffers; ++i) {
            if (headers[i].dwFlags & WHDR_DONE) {
                headers[i].dwFlags &= ~WHDR_DONE;
                waveOutWrite(device, &headers[i], sizeof(WAVEHDR));
                lastDone = GetTickCount();
                if (held) {
                    held = 0;
                    Note("resumed");
                }
            }
        }
        WaitForSingleObject(done, 20);
        if (!held && GetTickCount() - lastDone > 400) {
            held = 1;
            Note("held");
        }
    }

    if (device != NULL) {
        g_device.handle = NULL;
        waveOutReset(device);
        for (i = 0; i < kBuffers; ++i) {
            waveOutUnprepareHeader(device, &headers[i], sizeof(WAVEHDR));
        }
        waveOutClose(device);
    }
    CloseHandle(done);
    Note("stop");
    InterlockedExchange(&g_playing, 0);
    return 1;
}
