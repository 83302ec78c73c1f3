#pragma once
// The small modal questions of the client: one text, a short form, one or
// several choices, a date, a time, a yes-or-cancel question. All but the date go
// through showSheet: a centred 480 px dialog on wide windows, a bottom sheet
// (drag it down to dismiss) on phone-sized ones. Each prompt is a coroutine
// that completes when its window has closed; nothing runs a nested loop.
// This header offers them all; each lives in its own file.
#include "ui/prompts/ask_form.h"
#include "ui/prompts/ask_text.h"
#include "ui/prompts/confirm.h"
#include "ui/prompts/pick.h"
#include "ui/prompts/pick_day.h"
#include "ui/prompts/pick_time.h"
#include "ui/prompts/sheet.h"
