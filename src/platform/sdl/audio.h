// SPDX-License-Identifier: MIT
// Sound output's side of the message processing. Platform-internal.
#pragma once

union SDL_Event;

// A device that went away is closed, with one line on stderr.
void AudioHandleEvent(const SDL_Event& event);
// Holds the sound while the window is away (focus lost or minimised) or the
// game paused, and lets it go again otherwise.
void AudioApplyPause();
