// SPDX-License-Identifier: MIT
// The scripted mode's side of set-up, flip, messages and pad. Platform-internal.
#pragma once

bool InitScripted();
void ScriptedFlip();
int ScriptedMessages();
int ScriptedPad(int selector);
