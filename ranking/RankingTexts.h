#pragma once

// Fixed texts, control ids and layout of the ranking menu commands, the score dialog and the
// version box. Layout is in dialog units (x, y, width, height), as the dialogs were designed.

#include <cstdint>

// Menu commands handled by the game (low 16 bits of the command parameter).
inline constexpr uint16_t kCommandSendScore = 1011;
inline constexpr uint16_t kCommandRankingPage = 1012;
inline constexpr uint16_t kCommandVersion = 1014;
inline constexpr uint16_t kCommandHomePage = 1021;

struct DialogRect {
    int x, y, width, height;
};

struct DialogControl {
    int id;            // -1 for a static label
    const char* text;  // label or button text; empty for edit fields
    DialogRect place;
};

// Score dialog: modal, caption bar without close box, face "ＭＳ Ｐゴシック" 9 pt.
inline constexpr const char* kScoreDialogCaption = "Send Score";
inline constexpr const char* kDialogFontFace = "ＭＳ Ｐゴシック";
inline constexpr int kDialogFontPoints = 9;
inline constexpr DialogRect kScoreDialogPlace{69, 97, 203, 127};  // relative to the owner's client area

inline constexpr int kIdName = 1004;
inline constexpr int kIdBestScore = 1020;  // read-only
inline constexpr int kIdComment = 1001;
inline constexpr int kIdHomePage = 1009;
inline constexpr int kIdSend = 2;    // "SEND"; the Escape key presses it
inline constexpr int kIdCancel = 1;  // "CANSEL", the default button; the Enter key presses it

// Edit fields are bordered and scroll horizontally.
inline constexpr DialogControl kScoreDialogControls[] = {
    {kIdName, "", {36, 8, 60, 14}},
    {kIdBestScore, "", {147, 8, 40, 14}},
    {kIdComment, "", {54, 56, 129, 14}},
    {kIdHomePage, "", {54, 80, 129, 14}},
    {kIdSend, "SEND", {34, 108, 50, 14}},
    {kIdCancel, "CANSEL", {124, 108, 50, 14}},
    {-1, "名前", {15, 10, 15, 8}},
    {-1, "ベストスコア", {107, 11, 36, 8}},
    {-1, "＜名前は必須です。以下の２つはよければお願いします。＞", {17, 35, 173, 8}},
    {-1, " コメント ", {24, 58, 27, 8}},
    {-1, "ホームページ", {10, 83, 41, 13}},
};

// Outcomes of SEND, each shown in a message box with an empty caption and an OK button.
inline constexpr const char* kMessageAlreadySent = "The Score already Send.";
inline constexpr const char* kMessageTypeName = "Please Type Your Name.";
inline constexpr const char* kMessageSendOk = "Send OK!";
// A send the server did not take, followed by the reason; the score can be sent again.
inline constexpr const char* kMessageSendFailed = "Could not send the score: ";
// The score was taken but its recorded run was not, followed by the reason.
inline constexpr const char* kMessageRunFailed = "The score was sent, but not its run: ";
// Under the fields while the best run's record goes with the score (setting send_replay).
inline constexpr const char* kScoreDialogRunNote = "The run is sent along, for all to watch.";
inline constexpr DialogRect kScoreDialogRunNotePlace{17, 97, 173, 8};

// Version box: same face, 179 x 55, the game's icon, three lines and a default "OK" (id 1).
inline constexpr const char* kVersionCaption = " Version";
inline constexpr DialogRect kVersionBoxSize{0, 0, 179, 55};
inline constexpr const char* kVersionLines[] = {
    "Helixmere Version 1.0",
    "Game and code by the Helixmere developers",
    "Built with SDL2, OpenGL and Dear ImGui",
};
inline constexpr const char* kVersionOk = "OK";

// A page that cannot be opened is reported in a message box with this caption.
inline constexpr const char* kPageErrorCaption = "Error";
