// SPDX-License-Identifier: MIT
// The game's one door to the machine: window, frame pacing, pictures, drawing,
// text, pad, messages, clock. Nothing above this header knows which libraries
// do the work. Two ways to run behind it:
//   live      a real window, 60 frames a second, keyboard and joypads;
//   scripted  no window, pad words and window closes from a script, no
//             pacing, an observer called at every flip (the replay tool).
// Screen coordinates are pixels of the 800 x 600 back buffer, origin top left;
// rectangles are (x1, y1, x2, y2) with x2 and y2 excluded; colours 0xRRGGBB;
// angles in radians, positive turning clockwise on screen; handles are ints,
// -1 meaning none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Set-up, in the order the game calls them -------------------------------

// The game makes each of these calls; some arguments have no effect here:
// PlatSetLogOutput's enabled (no log file is ever written), PlatSetScreenMode's
// width, height and colourBits (the back buffer is always 800 x 600 at 32 bits)
// and PlatSetDrawTarget's screen (the back buffer is the only target).
void PlatAllowSecondCopy(bool allowed);  // false: PlatInit fails while another copy runs
void PlatSetWindowed(bool windowed);
void PlatSetLogOutput(bool enabled);
void PlatSetWindowTitle(const char* utf8Title);
void PlatSetScreenMode(int width, int height, int colourBits, int refreshRate);

// 0 on success, -1 on failure (a second copy running, no display, ...).
// After a failure nothing needs shutting down.
int PlatInit();

// Files under "<folder>\..." are read from "<folder>.<ext>" (a zip archive)
// when that file exists, and from the plain folder otherwise.
void PlatSetArchiveExtension(const char* ext);
void PlatSetTextureFilter(int mode);  // 0 nearest, 1 bilinear, 2 anisotropic (= bilinear here)
// The first frame's list starts here, with the blend and clip set so far.
void PlatSetDrawTarget(int screen);

void PlatShutdown();

// ---- Frame end ---------------------------------------------------------------

// Presents the back buffer, then waits for the next 1/60 s deadline.
void PlatFlip();
// 0, or -1 once the window has been closed or a quit arrived (and from then
// on), or PLAT_MESSAGES_END_GAME on the one frame whose message processing
// reports that the player ended the game in play (PlatRequestEndGame; a
// script's end-game entry). Does not return while the window is unfocused or
// minimised.
enum { PLAT_MESSAGES_END_GAME = 1 };
int PlatProcessMessages();
// Fills the back buffer with black.
void PlatClear();

// ---- Pictures ----------------------------------------------------------------

// Paths as the game writes them: "resource\title.png" ('\' separates folders).
int PlatLoadPicture(const char* path);  // handle or -1
// Cuts the picture into count tiles of width x height, across per row, down
// rows, left to right then top to bottom, storing handles in table[0..count).
// Returns 0, or -1 leaving the table untouched.
int PlatLoadTiles(const char* path, int count, int across, int down, int width, int height,
                  int* table);
void PlatReleasePicture(int handle);  // -1 and unknown handles are ignored
// Handles loaded and not yet released (tests look for leaks with it).
int PlatLivePictures();

// ---- Drawing (into the back buffer, cut to the clip rectangle) --------------

enum { PLAT_BLEND_NONE = 0, PLAT_BLEND_ALPHA = 1 };

// trans 1: the picture's alpha channel is honoured; 0: an opaque copy.
void PlatDrawPicture(int x, int y, int handle, int trans);
// Centred on (x, y): the picture's centre is half its size rounded down.
void PlatDrawPictureRotated(int x, int y, double scale, double angle, int handle, int trans);
void PlatFillRect(int x1, int y1, int x2, int y2, uint32_t colour);
// Mode 0: full strength; mode 1: alpha with value clamped to 0..255, which
// multiplies the alpha of every later picture, rectangle and text.
void PlatSetBlendMode(int mode, int value);
void PlatSetClip(int x1, int y1, int x2, int y2);

// ---- Text: the default font, 16 px high, half-width 8 px, full-width 16 px --

// The default font has no edge; edgeColour is accepted and not drawn.
void PlatDrawText(int x, int y, const char* utf8, uint32_t colour, uint32_t edgeColour);
void PlatDrawTextF(int x, int y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// ---- Pad ---------------------------------------------------------------------

// Input bits held now: the stick or arrow keys, and button k (1..24) as
// PlatInputButton(k).
enum { PLAT_INPUT_DOWN = 0x01, PLAT_INPUT_LEFT = 0x02, PLAT_INPUT_RIGHT = 0x04, PLAT_INPUT_UP = 0x08 };
constexpr int PlatInputButton(int k) { return 1 << (k + 3); }
// Selector: the first joypad merged with the keyboard (0x0001 reads the joypad
// alone, 0x1000 the keyboard alone).
enum { PLAT_READ_PAD_AND_KEYBOARD = 0x1001, PLAT_READ_PAD_ONLY = 0x0001 };
int PlatReadPad(int selector);

// ---- The player's controls ----------------------------------------------------
// A key is named by its place on the keyboard: the USB usage number of the key
// in that place on a US keyboard (4 = A .. 29 = Z, 79 right, 80 left, 81 down,
// 82 up, 89..98 the keypad's 1..9 and 0). A joypad button is 1..24 as above.
struct PlatBinding {
  int input;  // a key's usage number, or a joypad button
  int bits;   // the input bits it gives while held
};
// From the next pad read on, the keyboard gives the bits of the keys listed
// and no others, and each button listed gives its bits in place of its own;
// buttons not listed, the stick and the joypad's Start and Back stay as they
// are. Until the first call the keys and buttons listed under PlatReadPad's
// implementation (the defaults) are in force. Keys beside the pad word keep
// their meaning whatever is listed.
void PlatSetControls(const std::vector<PlatBinding>& keys, const std::vector<PlatBinding>& buttons);
// The next key or joypad button newly pressed, before any binding, in the
// order they were pressed (the last 32 are kept): a key sets key, a button
// button, the other reads 0; both 0 when there is none. For a screen that
// asks for one. Live mode only; the joypad's Start and Back are no buttons
// here.
void PlatTakeRawPress(int* key, int* button);

// ---- Around the game: keys beside the pad, a frame kept on screen -------------

// Keys for what lives around the game; none of them ever reaches the pad word.
enum : uint32_t {
  PLAT_KEY_PAUSE = 0x01,        // Escape, P, Pause/Break, joypad Start
  PLAT_KEY_QUIT = 0x02,         // Q, joypad Back
  PLAT_KEY_SOUND = 0x04,        // M
  PLAT_KEY_VOLUME_DOWN = 0x08,  // minus, keypad minus
  PLAT_KEY_VOLUME_UP = 0x10,    // plus/equals, keypad plus
  PLAT_KEY_AWAY = 0x20,         // no key: the game stood still in the background
  PLAT_KEY_SPACE = 0x40,        // Space (pauses a watched run)
  PLAT_KEY_YES = 0x80,          // Y, Enter: the answer to a question the overlay asks
  PLAT_KEY_NO = 0x100,          // N
  PLAT_KEY_WATCH = 0x200,       // W: watch the best game, from the title
  PLAT_KEY_HELP = 0x400,        // H, F1: how to play
  PLAT_KEY_CONTROLS = 0x800,    // K: the player's controls, from the title
};
// PLAT_KEY_* newly pressed since the last call. Scripted mode: the run's
// extraKeys, else 0.
uint32_t PlatReadExtraKeys();
// The last click of the main mouse button (or tap) since the last call, in
// back-buffer pixels; false when there was none (always in scripted mode).
bool PlatTakeClick(int* x, int* y);
// Pad words the player's click stands for: from the next frame on, each pad
// read of a frame adds the next of these to the keyboard and joypad, one a
// frame, as keys pressed in those frames would (the saved run records them).
void PlatFeedPad(const int* words, int count);

// Keeps a copy of the frame just flipped and of the blend and clip in force;
// call between PlatFlip and PlatClear.
void PlatKeepFrame();
// The frame being drawn becomes the kept one again (blend and clip too), so a
// layer can draw over it while the game itself draws nothing.
void PlatDrawKeptFrame();
// Shows the frame being drawn, then waits up to timeoutMs for news from the
// window system and takes it as PlatProcessMessages does, counting no frame;
// -1 once closed. Scripted mode: the observer sees it under the index of the
// frame last flipped, and nothing waits.
int PlatShowAndWait(int timeoutMs);
// From the next message processing on, the window counts as closed.
void PlatRequestClose();
// The player ends the game in play (live mode, from the pause screen): the
// next frame's pad reads give 0 and its message processing returns
// PLAT_MESSAGES_END_GAME, as a script's end-game entry makes them.
void PlatRequestEndGame();

// Blend and clip as the game left them, for a layer that draws on top of the
// game's frame and must hand the next frame the same state.
struct PlatDrawState {
  int blendMode, blendValue;
  int clipX1, clipY1, clipX2, clipY2;
};
PlatDrawState PlatGetDrawState();
void PlatSetDrawState(const PlatDrawState& state);  // recorded as a blend and a clip

// ---- Sound -------------------------------------------------------------------

// One mono stream of signed 16-bit samples at 48 kHz, pulled from fill on the
// platform's own audio thread in blocks of at most PLAT_AUDIO_BLOCK samples.
// fill returns false when its block was silence with nothing more to come
// until the game plays something: after a short run of those the device
// sleeps (is closed), and PlatWakeAudio opens it again.
enum { PLAT_AUDIO_RATE = 48000, PLAT_AUDIO_BLOCK = 512 };
using PlatAudioFill = bool (*)(void* user, int16_t* samples, int count);
// Starts sound (live mode only): the sound driver is started and the device
// opened, and later closed and opened again, on a thread of the platform's
// own, so the game's frames never wait for it. false when sound cannot start
// at all in this mode. No sound driver, only one that plays to no one (SDL's
// dummy and disk drivers), too few file descriptors to spare for sound, a
// device that cannot be opened or is lost later: each says so once, one line
// on stderr, and the game plays on silently. Called again after such a
// failure, it tries once more.
bool PlatOpenAudio(PlatAudioFill fill, void* user);
// True while sound goes to a device, awake or asleep, or is on its way there.
bool PlatAudioOpen();
// fill is not running between these two calls (state it reads may change).
void PlatLockAudio();
void PlatUnlockAudio();
// Something new is to be heard (call after PlatUnlockAudio): a sleeping
// device opens again.
void PlatWakeAudio();
// Any pause of the game (the pause screen) holds the sound too; losing the
// window's focus holds it as well, by itself.
void PlatSetSoundPaused(bool paused);
// Ends sound: waits for the device to close (the platform's shutdown).
void PlatCloseAudio();

// Reads a data file named as the pictures are ("resource\land.wav"), through
// the same archive rule. false + reason when it cannot be read.
bool PlatReadGameFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason);

// ---- Clock and process -------------------------------------------------------

int64_t PlatCalendarSeconds();
int PlatProcessId();
// A scripted or watched run's seed word; false when the clock seeds the run.
bool PlatGivenSeed(int32_t& seed);

// ---- Scripted mode -----------------------------------------------------------

// One drawing operation as the game asked for it.
enum class DrawKind { Picture, Rotated, Rect, Blend, Clip, Text };
struct DrawOp {
  DrawKind kind = DrawKind::Picture;
  int handle = -1;               // Picture, Rotated
  int x = 0, y = 0;              // Picture, Rotated, Text; Rect and Clip: x1, y1
  int x2 = 0, y2 = 0;            // Rect, Clip
  int trans = 0;                 // Picture, Rotated
  double scale = 1, angle = 0;   // Rotated
  uint32_t colour = 0;           // Rect, Text
  uint32_t edge = 0;             // Text (0 for formatted text)
  int mode = 0, value = 0;       // Blend, the value before any clamp
  std::string text;              // Text, after formatting
  std::string picture;           // Picture, Rotated: file name, "#K" for tile K;
                                 // filled only in scripted mode, empty for -1
  uint32_t pictureSerial = 0;    // Picture, Rotated: which load the handle held (0: none)
};

struct ScriptedFrame {
  int64_t index;                      // 0-based, counting every frame of the run
  const std::vector<DrawOp>* draws;   // the frame's operations, in order
  int shot = 0;                       // 1: this frame's shot was written; -1: it was asked for and failed
};

struct ScriptedRun {
  // Seed word the clock and process id are made to give: seconds = seed, pid = 1.
  int32_t seed = 0;
  // Pad word of frame k and whether frame k's message processing reports a close.
  int32_t (*padWord)(void* user, int64_t frame) = nullptr;
  bool (*closeAt)(void* user, int64_t frame) = nullptr;
  // Whether frame k's message processing reports the game in play ended.
  bool (*endGameAt)(void* user, int64_t frame) = nullptr;
  // Called at every flip; returning false ends the run as a window close would,
  // silently, after that frame.
  bool (*observer)(void* user, const ScriptedFrame& frame) = nullptr;
  // What each PlatReadExtraKeys returns; null: 0 always.
  uint32_t (*extraKeys)(void* user) = nullptr;
  void* user = nullptr;
  bool recordDraws = false;   // keep the operation list for the observer
  // false: no picture is read and every load fails quietly (handles stay -1),
  // for a run that needs the game's state and never its looks (the server's
  // verifier); the game plays the same either way.
  bool pictures = true;
  // Frames to rasterise with the real renderer; each is written as PNG to
  // shotDir/frame-NNNNNN.png, just before its flip.
  std::vector<int64_t> shotFrames;
  std::string shotDir;
};

// Switches the platform to scripted mode; call before PlatInit.
void PlatUseScripted(const ScriptedRun& run);

// Live mode in a real window, but the game's seed, pad words and window
// closes come from run (a saved run watched); its observer and shots are not
// used. Call before PlatInit.
void PlatUseWatch(const ScriptedRun& run);
// The real keyboard and joypad as PlatReadPad(PLAT_READ_PAD_AND_KEYBOARD)
// reads them live, even while a watched run gives the game its pad words.
// selector as PlatReadPad's (the joypad alone: 0x0001).
int PlatReadViewerPad(int selector = PLAT_READ_PAD_AND_KEYBOARD);
// Live mode: runs factor frames every 1/60 s and shows only the last of each
// group (1: normal speed).
void PlatSetFastForward(int factor);
// The factor set last (1: normal speed).
int PlatFastForward();
// Live mode: frames before this one are run as fast as they go, neither shown
// nor waited for (a watched game that begins minutes into its run); INT64_MAX
// shows no frame any more.
void PlatShowFramesFrom(int64_t frame);
// Whether the frame being run is one of those (its sound is not heard either).
bool PlatFrameUnseen();
// Live mode with the player's own input again, after a watched run (call
// before PlatInit).
void PlatUseLive();

// Rasterises what has been drawn since the last clear with the real renderer
// and returns the back buffer as 0xAARRGGBB pixels, 800 x 600, row by row.
// Needs a renderer: live mode, or scripted mode with shots or PlatUseOffscreen.
bool PlatCaptureBackBuffer(std::vector<uint32_t>& pixels);

// Offscreen mode for tests of the platform itself: the real renderer without
// a window or a display, no pacing, pad from the keyboard/joypad state.
void PlatUseOffscreen();

// Reason for the last failed picture load or PlatInit, for tests and messages.
const char* PlatLastError();
