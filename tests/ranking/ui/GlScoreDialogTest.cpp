// The ranking's dialogs drawn over the game's window on OpenGL (SDL's offscreen driver), driven
// by keys pushed into SDL's event queue. Names start with Gl: OpenGL drivers leak in ways leak
// checking cannot excuse.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "DialogShell.h"
#include "platform/window/Screenshot.h"
#include "ranking/ui/VersionBoxView.h"
#include "platform/window/ResourceIcon.h"
#include "ranking/RankingTexts.h"
#include "support/TempDir.h"

namespace {

using rankingui::RankingDialog;

// Acts on the dialogs' frames: each step waits for its dialog to be on top, a few frames after
// the step before; a key goes down in one frame and up in the next.
class Driver {
public:
    // The observer captures this, so a Driver must stay where it was built, and a ui serves one
    // Driver at a time.
    explicit Driver(rankingui::ImGuiRankingUi& ui) : ui_(ui) {
        ui.SetFrameObserver([this](RankingDialog dialog) { OnFrame(dialog); });
    }
    ~Driver() {
        // Detached first, so that no later frame calls into a destroyed Driver.
        ui_.SetFrameObserver(nullptr);
        // Keys still down when the last dialog closed go up before the next one opens.
        for (SDL_Scancode key : down_) Push(SDL_KEYUP, key);
    }

    // Steps run strictly in the order they were added: one whose dialog is not on top holds back
    // those behind it. Returning the Driver lets a script be written as a chain.
    Driver& On(RankingDialog dialog, std::function<void()> act) {
        steps_.push_back({dialog, std::move(act)});
        return *this;
    }
    Driver& Key(RankingDialog dialog, SDL_Scancode key) {
        // Captured by value because the step runs later, inside the dialog's own loop, when the
        // arguments are gone.
        return On(dialog, [this, key] {
            Push(SDL_KEYDOWN, key);
            // Remembered so that the next frame, or the destructor if the key closed the dialog,
            // sends the matching key up.
            down_.push_back(key);
        });
    }
    Driver& Type(RankingDialog dialog, const std::string& text) {
        return On(dialog, [text] {
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            // The event holds its text in a small fixed array, so a longer text is cut to fit. The
            // long names used here still exceed what the name field takes.
            SDL_strlcpy(event.text.text, text.c_str(), sizeof event.text.text);
            SDL_PushEvent(&event);
        });
    }

    // The dialogs in the order they came on top.
    std::vector<RankingDialog> seen;
    // True after the dialog has closed means that it closed before the script was through.
    bool stepsLeft() const { return !steps_.empty(); }

private:
    struct Step {
        RankingDialog dialog;
        std::function<void()> act;
    };

    static void Push(Uint32 type, SDL_Scancode key) {
        SDL_Event event{};
        event.type = type;
        // The state has to agree with the event type, and the key code below is derived from the
        // scancode, so a reader of any of these fields sees the same key.
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&event);
    }

    // Called for each drawn frame with the dialog on top. Keys are released before a step may run,
    // so a key pressed by a step stays down until the following frame.
    void OnFrame(RankingDialog dialog) {
        // A dialog that comes back with no other between counts once. In the message log test a
        // refused dialog therefore adds no second entry.
        if (seen.empty() || seen.back() != dialog || newModal_) seen.push_back(dialog);
        newModal_ = false;
        ++sinceStep_;
        for (SDL_Scancode key : down_) Push(SDL_KEYUP, key);
        down_.clear();
        // Counting restarts at 0 after a step, so the next one runs on the third frame at the
        // earliest, which gives the dialog time to take the input before.
        if (sinceStep_ < 3) return;
        if (!steps_.empty() && steps_.front().dialog == dialog) {
            // Run before it is removed, because removing the step destroys the function being
            // called.
            steps_.front().act();
            steps_.pop_front();
            sinceStep_ = 0;
        } else if (sinceStep_ > 300) {
            // The script is stuck: Enter closes every one of these dialogs.
            if (!stuck_) ADD_FAILURE() << "no step for the dialog on top";
            // Keeps the failure to one report, however many dialogs still have to be closed.
            stuck_ = true;
            // The rest of the script is given up, so stepsLeft turns false; the failure added
            // above is what marks this test as failed.
            steps_.clear();
            Push(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
            down_.push_back(SDL_SCANCODE_RETURN);
            // A further dialog gets its Enter after 11 more frames, when the count passes 300
            // again, and not after another full wait.
            sinceStep_ = 290;
        }
    }

    // Must outlive the Driver, whose destructor still uses it.
    rankingui::ImGuiRankingUi& ui_;
    std::deque<Step> steps_;
    std::vector<SDL_Scancode> down_;
    int sinceStep_ = 0;
    bool newModal_ = true;
    bool stuck_ = false;
};

class GlScoreDialogTest : public ::testing::Test {
protected:
    // The last argument keeps a value already in the environment, so the tests can be run on
    // another video driver from outside. It has to be set before the shell is created.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    void SetUp() override {
        // Set before the shell is built because the shell keeps its own copy: changing the
        // fixture's services later does not reach the shell's commands.
        services.submit = [this](const SendRecord& record) { return sent.push_back(record), SubmitResult{true, ""}; };
        shell = std::make_unique<rankingui::DialogShell>(services);
        // A fatal failure here keeps the test body from running without a window.
        ASSERT_EQ(shell->Create(), gfx::kOk);
    }

    RankingServices services;
    std::vector<SendRecord> sent;
    // Declared last and so destroyed first, while the list its submit function writes to still
    // exists.
    std::unique_ptr<rankingui::DialogShell> shell;
};

using rankingui::DialogShell;

// Both the texts each case opens with and the expected result where no field changes.
const ScoreDialogFields kOpening{"Pilot", "12345", "", "http://"};

struct KeyCase {
    const char* what;
    // Queues the steps before the dialog opens; they act later, frame by frame.
    std::function<void(Driver&)> script;
    DialogButton button;
    ScoreDialogFields fields;
};

TEST_F(GlScoreDialogTest, KeysDecideTheButtonAndTheTypedTextsComeBack) {
    const RankingDialog D = RankingDialog::ScoreDialog;
    // These are 20 characters in 60 bytes. The name field's 19 bytes hold six of them, 18 bytes,
    // since a seventh would need 21.
    const std::string kanji10 = "名前名前名前名前名前名前名前名前名前名前";  // 3 bytes each
    // The scripts capture D and kanji10 by reference, which holds because they are run inside this
    // same function. Enter cancels and Escape sends, so a script that is meant to send ends with
    // Escape.
    const KeyCase cases[] = {
        {"Enter presses CANSEL", [&](Driver& d) { d.Key(D, SDL_SCANCODE_RETURN); }, DialogButton::Cancel, kOpening},
        {"keypad Enter too", [&](Driver& d) { d.Key(D, SDL_SCANCODE_KP_ENTER); }, DialogButton::Cancel, kOpening},
        {"Escape presses SEND", [&](Driver& d) { d.Key(D, SDL_SCANCODE_ESCAPE); }, DialogButton::Send, kOpening},
        {"typing with the focus on the dialog changes no field",
         [&](Driver& d) { d.Type(D, "zz").Key(D, SDL_SCANCODE_ESCAPE); }, DialogButton::Send, kOpening},
        {"Tab selects the name, typing replaces it, Escape keeps it",
         [&](Driver& d) { d.Key(D, SDL_SCANCODE_TAB).Type(D, "Ace").Key(D, SDL_SCANCODE_ESCAPE); },
         DialogButton::Send,
         {"Ace", "12345", "", "http://"}},
        {"Enter in a field closes without taking the field's Enter",
         [&](Driver& d) { d.Key(D, SDL_SCANCODE_TAB).Type(D, "Ace").Key(D, SDL_SCANCODE_RETURN); },
         DialogButton::Cancel,
         {"Ace", "12345", "", "http://"}},
        {"the name buffer holds 19 bytes",
         [&](Driver& d) {
             // Of the 25 letters typed, the 19 from a to s remain.
             d.Key(D, SDL_SCANCODE_TAB).Type(D, "abcdefghijklmnopqrstuvwxy").Key(D, SDL_SCANCODE_ESCAPE);
         },
         DialogButton::Send,
         {"abcdefghijklmnopqrs", "12345", "", "http://"}},
        {"and takes no part of a character",
         [&](Driver& d) { d.Key(D, SDL_SCANCODE_TAB).Type(D, kanji10).Key(D, SDL_SCANCODE_ESCAPE); },
         DialogButton::Send,
         {"名前名前名前", "12345", "", "http://"}},
        {"the read-only score takes no typing; comment and home page do",
         [&](Driver& d) {
             d.Key(D, SDL_SCANCODE_TAB).Type(D, "n");
             // Sent to the score, which must still read 12345 afterwards.
             d.Key(D, SDL_SCANCODE_TAB).Type(D, "9");
             d.Key(D, SDL_SCANCODE_TAB).Type(D, "hello");
             d.Key(D, SDL_SCANCODE_TAB).Type(D, "http://h.example/");
             d.Key(D, SDL_SCANCODE_ESCAPE);
         },
         DialogButton::Send,
         {"n", "12345", "hello", "http://h.example/"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Driver for each case, so that the key which closed the last dialog is released
        // before the next one opens.
        Driver driver(*shell->ui);
        c.script(driver);
        const ScoreDialogResult result = shell->ui->RunScoreDialog(kOpening);
        // Steps left over would mean that an earlier key had closed the dialog, and the result
        // below would not be the whole script's.
        EXPECT_FALSE(driver.stepsLeft());
        EXPECT_EQ(result.button, c.button);
        EXPECT_EQ(result.fields.name, c.fields.name);
        EXPECT_EQ(result.fields.bestScore, c.fields.bestScore);
        EXPECT_EQ(result.fields.comment, c.fields.comment);
        EXPECT_EQ(result.fields.homePage, c.fields.homePage);
    }
}

TEST_F(GlScoreDialogTest, TheVersionBoxAndMessagesCloseOnEnterAndMessagesOnEscape) {
    const std::pair<RankingDialog, SDL_Scancode> cases[] = {
        {RankingDialog::VersionBox, SDL_SCANCODE_RETURN},
        {RankingDialog::Message, SDL_SCANCODE_RETURN},
        {RankingDialog::Message, SDL_SCANCODE_ESCAPE},
    };
    for (const auto& [dialog, key] : cases) {
        Driver driver(*shell->ui);
        // Queued before the box is opened, since the calls below return when it has closed.
        driver.Key(dialog, key);
        if (dialog == RankingDialog::VersionBox)
            shell->ui->RunVersionBox();
        else
            shell->ui->ShowMessage(kMessageSendOk, "");
        EXPECT_FALSE(driver.stepsLeft());
        EXPECT_EQ(driver.seen, std::vector<RankingDialog>{dialog});
    }
}

TEST_F(GlScoreDialogTest, MenuCommandsRunTheDialogsUntilCanselOrASend) {
    using enum RankingDialog;
    // The shell passes this on when the command arrives, so it can be set after the shell was
    // created.
    shell->bestScore = 500;
    {
        // An empty name is refused and the dialog comes back; a typed one is sent.
        Driver driver(*shell->ui);
        // The state has no name yet, so Escape sends an empty one and is refused; Enter then
        // closes the message.
        driver.Key(ScoreDialog, SDL_SCANCODE_ESCAPE).Key(Message, SDL_SCANCODE_RETURN);
        driver.Key(ScoreDialog, SDL_SCANCODE_TAB).Type(ScoreDialog, "Ace").Key(ScoreDialog, SDL_SCANCODE_ESCAPE);
        driver.Key(Message, SDL_SCANCODE_RETURN);
        // Returns when the command's last dialog has closed, so the script must be complete before
        // it and the results can be checked right after it.
        shell->Windows().SendMessage(shell->GetWindow(), wnd::WM_COMMAND, kCommandSendScore, 0);
        EXPECT_FALSE(driver.stepsLeft());
        EXPECT_EQ(driver.seen, (std::vector<RankingDialog>{ScoreDialog, Message, ScoreDialog, Message}));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].sendScore, 500);
        EXPECT_EQ(sent[0].sendName, "Ace");
        EXPECT_EQ(sent[0].sendUrl, "http://");
    }
    {
        // The same best score again: refused, the dialog back, CANSEL leaves.
        Driver driver(*shell->ui);
        // The name is now remembered from the send above, so 500 not being higher than the last
        // sent score is what refuses this one.
        driver.Key(ScoreDialog, SDL_SCANCODE_ESCAPE).Key(Message, SDL_SCANCODE_RETURN);
        driver.Key(ScoreDialog, SDL_SCANCODE_RETURN);
        shell->Windows().SendMessage(shell->GetWindow(), wnd::WM_COMMAND, kCommandSendScore, 0);
        EXPECT_FALSE(driver.stepsLeft());
        EXPECT_EQ(driver.seen, (std::vector<RankingDialog>{ScoreDialog, Message, ScoreDialog}));
        // Still the one record from the block before, since the refusal comes ahead of the submit.
        EXPECT_EQ(sent.size(), 1u);
    }
    {
        Driver driver(*shell->ui);
        driver.Key(VersionBox, SDL_SCANCODE_RETURN);
        shell->Windows().SendMessage(shell->GetWindow(), wnd::WM_COMMAND, kCommandVersion, 0);
        EXPECT_EQ(driver.seen, std::vector<RankingDialog>{VersionBox});
    }
}

// In a run nobody watches, the dialog's messages go to the message log with every other box and
// are answered there: none is drawn, and the dialog comes back or closes as after an OK.
TEST_F(GlScoreDialogTest, InARunNobodyWatchesTheDialogsMessagesAreInTheMessageLog) {
    using enum RankingDialog;
    testsupport::TempDir dir("helixmere-rankui-log");
    ASSERT_TRUE(dir.Made());
    const std::string logFile = (dir.Path() / "boxes.log").string();
    // Declared before the ui, which is handed a plain pointer to it, so that it is destroyed after
    // the ui.
    const std::unique_ptr<wnd::MessageBoxes> log = wnd::CreateMessageLogBoxes(logFile);
    // A second ui on the shell's window. The commands below go straight to HandleRankingCommand,
    // because the shell would use its own ui and message boxes.
    rankingui::ImGuiRankingUi ui(shell->Windows(), shell->GetWindow(), log.get());
    SubmitResult answer{false, "the server answered 503"};
    // The answer is captured by reference, so assigning it further down changes what later sends
    // get.
    services.submit = [&](const SendRecord& record) { return sent.push_back(record), answer; };
    ScoreDialogState state;
    {
        // No name, then a name: the send fails; then it goes through; then it is refused.
        Driver driver(ui);
        // The refusal's message goes to the log, so the next step waits for the score dialog again
        // and no step closes a message.
        driver.Key(ScoreDialog, SDL_SCANCODE_ESCAPE);
        driver.Key(ScoreDialog, SDL_SCANCODE_TAB).Type(ScoreDialog, "Ace").Key(ScoreDialog, SDL_SCANCODE_ESCAPE);
        HandleRankingCommand(kCommandSendScore, state, 500, ui, services);
        EXPECT_FALSE(driver.stepsLeft());
        EXPECT_EQ(driver.seen, std::vector<RankingDialog>{ScoreDialog});
    }
    answer = {true, ""};
    for (int send = 0; send < 2; ++send) {
        Driver driver(ui);
        // On the first pass Escape sends and closes the dialog, leaving the Enter step unused. On
        // the second, 500 is already sent, the dialog returns and Enter cancels it.
        driver.Key(ScoreDialog, SDL_SCANCODE_ESCAPE).Key(ScoreDialog, SDL_SCANCODE_RETURN);
        HandleRankingCommand(kCommandSendScore, state, 500, ui, services);
        EXPECT_EQ(driver.stepsLeft(), send == 0) << "a send closes the dialog; a refusal brings it back";
        EXPECT_EQ(driver.seen, std::vector<RankingDialog>{ScoreDialog});
    }
    // The failed send and the good one; the two refusals submit nothing.
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(state.lastSentScore, 500);
    const std::string expected =
        wnd::MessageLogRecord("", wnd::MessageBoxIcon::None, kMessageTypeName) +
        wnd::MessageLogRecord("", wnd::MessageBoxIcon::None, "Could not send the score: the server answered 503") +
        wnd::MessageLogRecord("", wnd::MessageBoxIcon::None, kMessageSendOk) +
        wnd::MessageLogRecord("", wnd::MessageBoxIcon::None, kMessageAlreadySent);
    std::ifstream in(logFile, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, expected);
}

// One captured frame, stored row by row with four bytes to a pixel.
struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    // The pixel must lie inside the picture: callers keep their coordinates within width and
    // height.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // All three colours must be below the limit. The blue background, 16, 32 and 72, passes too,
    // so a dark count means text just where the dialog's light face lies behind it. Gray text
    // needs a higher limit, such as the 170 used for the disabled-looking "SEND".
    bool Dark(int x, int y, int limit = 110) const {
        const uint8_t* p = At(x, y);
        return p[0] < limit && p[1] < limit && p[2] < limit;
    }
    bool Light(int x, int y) const {
        const uint8_t* p = At(x, y);
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
    // The same colour that DialogShell::Render clears to; the two must change together.
    bool Background(int x, int y) const {
        const uint8_t* p = At(x, y);
        return p[0] == 0x10 && p[1] == 0x20 && p[2] == 0x48;
    }
    int DarkIn(float x0, float y0, float x1, float y1, int limit = 110) const {
        int n = 0;
        // The pixel that holds the far edge is included: from 10.5 to 12.2 the columns are 10, 11
        // and 12.
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1 + 1.0f); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1 + 1.0f); ++x) n += Dark(x, y, limit);
        return n;
    }
};

// The dialogs' face (IPAPGothic at 12 px) has a mean letter width of 7 px: a dialog unit is
// 1.75 px across and 1.5 px down. The menu bar and the caption bars are 20 px high.
constexpr float kUnitX = 1.75f, kUnitY = 1.5f, kBar = 20.0f;

TEST_F(GlScoreDialogTest, TheDialogsStandWhereTheirLayoutPutsThemWithTheirTextsAndIcon) {
    using enum RankingDialog;
    rankingui::ImGuiRankingUi& ui = *shell->ui;
    Driver driver(ui);
    Picture dialog, sent, version;
    auto shoot = [&](Picture& picture, const char* file) {
        // Asked for from inside a step, so the capture is of a dialog known to be on top. The next
        // step comes three frames later at the earliest, which leaves time for the picture before
        // the key closes the dialog.
        ui.CaptureThisFrame([&picture, file](const std::vector<uint8_t>& rgba, int w, int h) {
            picture = {rgba, w, h};
            // The file is there for people to look at; the checks below use the copy in memory.
            wnd::WritePng(std::string(HELIXMERE_BINARY_DIR "/") + file, rgba, w, h);
        });
    };
    shell->bestScore = 12345;
    // A stored name puts text in the name field and lets Escape send without any typing.
    shell->state.entryName = "Pilot";
    driver.On(ScoreDialog, [&] { shoot(dialog, "score-dialog.png"); }).Key(ScoreDialog, SDL_SCANCODE_ESCAPE);
    driver.On(Message, [&] { shoot(sent, "score-dialog-sent.png"); }).Key(Message, SDL_SCANCODE_RETURN);
    shell->Windows().SendMessage(shell->GetWindow(), wnd::WM_COMMAND, kCommandSendScore, 0);
    driver.On(VersionBox, [&] { shoot(version, "version-box.png"); }).Key(VersionBox, SDL_SCANCODE_RETURN);
    shell->Windows().SendMessage(shell->GetWindow(), wnd::WM_COMMAND, kCommandVersion, 0);
    // Stops here if a step did not run, because the checks below read pixels from all three
    // pictures.
    ASSERT_FALSE(driver.stepsLeft());
    ASSERT_EQ(dialog.width, 480);
    ASSERT_EQ(dialog.height, 380);

    // The score dialog: its frame at 69,97 of the client area, 203 x 127 below its caption.
    const float left = 69 * kUnitX, top = kBar + 97 * kUnitY;
    // In pixels the frame runs from 120.75 to 476 across and from 165.5 to 376 down, so the
    // samples 3 px to its right still fall inside the 480 px picture.
    const float right = left + 203 * kUnitX, bottom = top + kBar + 127 * kUnitY;
    const float clientTop = top + kBar;
    // Every ninth row is sampled, a few pixels away from the edges, so that rounding of the
    // fractional positions does not matter.
    for (int y = static_cast<int>(top) + 4; y < static_cast<int>(bottom) - 3; y += 9) {
        EXPECT_TRUE(dialog.Background(static_cast<int>(left) - 3, y)) << y;
        EXPECT_TRUE(dialog.Light(static_cast<int>(left) + 3, y)) << y;
        EXPECT_TRUE(dialog.Background(static_cast<int>(right) + 3, y)) << y;
    }
    EXPECT_TRUE(dialog.Background(300, static_cast<int>(top) - 3));
    EXPECT_TRUE(dialog.Background(300, static_cast<int>(bottom) + 2));
    // Every label and button text, the name and the score are drawn inside their places.
    for (const DialogControl& control : kScoreDialogControls) {
        const DialogRect& r = control.place;
        if (control.id == kIdComment || control.id == kIdHomePage) continue;  // empty fields
        const int dark = dialog.DarkIn(left + r.x * kUnitX + 2, clientTop + r.y * kUnitY,
                                       left + (r.x + r.width) * kUnitX - 2, clientTop + (r.y + r.height) * kUnitY);
        // Asks for some ink and not for an exact shape, while the empty strips below must have
        // none, which also catches text that runs out of its place.
        EXPECT_GT(dark, 15) << "control " << control.id << " " << control.text;
    }
    // Nothing between the top row and the long label, nor between the fields and the buttons.
    EXPECT_EQ(dialog.DarkIn(left + 4, clientTop + 23 * kUnitY, right - 4, clientTop + 33 * kUnitY), 0);
    EXPECT_EQ(dialog.DarkIn(left + 4, clientTop + 96 * kUnitY, right - 4, clientTop + 106 * kUnitY), 0);

    // After SEND the message stands over the dialog, which stays in sight under it.
    EXPECT_TRUE(sent.Light(static_cast<int>(left) + 3, static_cast<int>(bottom) - 10));
    // Its "SEND" in gray.
    EXPECT_GT(
        sent.DarkIn(left + 36 * kUnitX, clientTop + 110 * kUnitY, left + 82 * kUnitX, clientTop + 120 * kUnitY, 170),
        15);

    // The version box shows the game's icon pixel for pixel.
    std::vector<uint32_t> icon;
    int iw = 0, ih = 0;
    ASSERT_TRUE(wnd::LoadResourceIcon(kIconResource, &icon, &iw, &ih));
    ASSERT_EQ(iw, 32);
    ASSERT_EQ(ih, 32);
    // The icon packs a pixel as one number with red in bits 16 to 23, while the picture stores
    // separate bytes starting with red. Alpha is not compared.
    auto iconAt = [&](int x0, int y0) {
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x) {
                const uint32_t p = icon[static_cast<size_t>(y) * iw + x];
                const uint8_t* q = version.At(x0 + x, y0 + y);
                if (q[0] != ((p >> 16) & 0xFF) || q[1] != ((p >> 8) & 0xFF) || q[2] != (p & 0xFF)) return false;
            }
        return true;
    };
    int found = 0;
    // The limits keep the whole icon inside the picture at each tried position. A single match
    // over all of them means it was drawn once, unscaled and with its colours unchanged.
    for (int y = 0; y + ih <= version.height; ++y)
        for (int x = 0; x + iw <= version.width; ++x) found += iconAt(x, y);
    EXPECT_EQ(found, 1);
}

}  // namespace
