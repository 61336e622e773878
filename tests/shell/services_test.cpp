// The small services: single instances, interstitial pacing, the rating prompt, the games-service
// sign-in, the frame limiter and the frame rate display, the link opener.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "shell/ads_manager.h"
#include "shell/frame_rate.h"
#include "shell/games_service.h"
#include "shell/link_opener.h"
#include "shell/play_games_manager.h"
#include "shell/pref_keys.h"
#include "shell/rate_now.h"
#include "shell/singleton.h"
#include "shell_test_support.h"

namespace {

using engine::GameObject;
using engine::SceneManager;
namespace keys = vantorra::keys;

// Each test gets its own World and data folder from the base, but static members of the tested
// classes and process-wide hooks outlive a test, so tests that change those put them back at the
// end.
class Services : public shell_test::ShellTest {
   protected:
    void Frame() { world.Step(1.0 / 60); }
};

// ---------------------------------------------------------------- Singleton

struct Jukebox : vantorra::Singleton<Jukebox> {
    ENGINE_COMPONENT(Jukebox)
   public:
    int started = 0;
    void Start() override {
        // False for an object that is not the registered instance, so started counts only real
        // starts and a dropped duplicate never adds to it.
        if (!RegisterInstance()) return;
        ++started;
    }
};
// The tests that change the singleton's static flags, DontDestroy and m_applicationIsQuitting, use
// this type, and each puts its flag back before it ends.
struct Keeper : vantorra::Singleton<Keeper> {
    ENGINE_COMPONENT(Keeper)
};

// GetInstance makes a GameObject named after the type and hands out the same component on the next
// call. Start runs in the following frame and must accept the instance that already exists, hence
// one start and one object.
TEST_F(Services, SingletonMakesItsInstanceWhenNoneExists) {
    Jukebox* made = Jukebox::GetInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Jukebox");
    EXPECT_EQ(Jukebox::GetInstance(), made);
    Frame();
    EXPECT_EQ(made->started, 1);
    EXPECT_EQ(world.FindObjectsOfType<Jukebox>().size(), 1u);
}

// The first GetInstance comes before any frame, so it has to find the component in the scene
// without help from Start. The frames then let both objects start: the second finds the place
// taken and its whole GameObject goes, while the first stays registered and has started once.
TEST_F(Services, SingletonRegistersTheSceneInstanceAndDropsASecond) {
    auto* first = world.CreateGameObject("Music")->AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::GetInstance(), first);  // found in the scene, not made
    auto* second = world.CreateGameObject("Music2")->AddComponent<Jukebox>();
    Frame();
    Frame();
    EXPECT_EQ(GameObject::Find("Music2"), nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Jukebox>().size(), 1u);
    EXPECT_EQ(first->started, 1);
    EXPECT_EQ(Jukebox::GetInstance(), first);
    (void)second;

    // Once the registered instance is gone, a new one takes its place.
    engine::Destroy(first->gameObject());
    Frame();
    Jukebox* next = Jukebox::GetInstance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->GetInstanceId(), engine::ObjectId{});
}

TEST_F(Services, SingletonWithDontDestroySurvivesSceneChanges) {
    // The scene's builder is empty, so a Keeper found after the load can only be the one made
    // before it.
    SceneManager::Register("ServicesTest.Empty", [] {});
    // Set before the first GetInstance, so the flag already holds when the instance is made.
    Keeper::DontDestroy = true;
    Keeper* keeper = Keeper::GetInstance();
    Frame();
    SceneManager::LoadScene("ServicesTest.Empty");
    Frame();
    EXPECT_EQ(Keeper::GetInstance(), keeper);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    Keeper::DontDestroy = false;
}

// While quitting, GetInstance must return null and also leave no new object behind, which is why
// the test looks for the GameObject by name too.
TEST_F(Services, SingletonHandsOutNothingWhileQuitting) {
    Keeper::OnApplicationQuit();
    EXPECT_EQ(Keeper::GetInstance(), nullptr);
    EXPECT_EQ(GameObject::Find("Keeper"), nullptr);
    // The flag is static and would keep GetInstance at null for later users of Keeper in this
    // process.
    Keeper::m_applicationIsQuitting = false;
}

// ---------------------------------------------------------------- AdsManager

TEST_F(Services, AdsPacingCountsOnlyAfterABuiltInLevelWasPlayed) {
    auto* ads = world.CreateGameObject("AdsManager")->AddComponent<vantorra::AdsManager>();
    Frame();
    EXPECT_EQ(ads->ShowIad, 5);  // nothing played yet: the full countdown
    EXPECT_EQ(ads->TheValueIs, 5);
    // HasPlayed is not set, so three calls neither lower the count of 5 nor write IadCount.
    for (int i = 0; i < 3; ++i) ads->PlayInterAd();
    EXPECT_EQ(ads->ShowIad, 5);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("IadCount"));
    EXPECT_FALSE(vantorra::AdsManager::ActionWaitsForInterstitial());  // nothing blocks the buttons
    EXPECT_EQ(vantorra::AdsManager::Find(), ads);
}

// With HasPlayed set, a call at 0 refills the count to 5 and any other call takes one off. From
// the empty store that gives 5, 4, 3, 2, 1, 0 and then 5 again, a cycle of six calls, and each
// value is stored at once.
TEST_F(Services, AdsPacingRunsTheCountdownAndRefillsIt) {
    keys::Set(keys::HasPlayed, 1);
    auto* ads = world.CreateGameObject("AdsManager")->AddComponent<vantorra::AdsManager>();
    Frame();
    EXPECT_EQ(ads->ShowIad, 0);  // the stored count
    std::vector<int> stored;
    for (int i = 0; i < 7; ++i) {
        ads->PlayInterAd();
        stored.push_back(keys::Get(keys::IadCount));
    }
    EXPECT_EQ(stored, (std::vector<int>{5, 4, 3, 2, 1, 0, 5}));
    Frame();
    EXPECT_EQ(ads->TheValueIs, 5);

    // A later start picks the stored count up; 0 is where callers only count.
    keys::Set(keys::IadCount, 1);
    // ShowIad is static, so the new manager's start replaces the value that the first one left
    // with the stored 1.
    auto* next = world.CreateGameObject("AdsManager2")->AddComponent<vantorra::AdsManager>();
    Frame();
    EXPECT_EQ(vantorra::AdsManager::ShowIad, 1);
    EXPECT_FALSE(vantorra::AdsManager::ActionWaitsForInterstitial());
    // Takes the count from 1 to 0, and at 0 ActionWaitsForInterstitial turns true.
    next->PlayInterAd();
    EXPECT_TRUE(vantorra::AdsManager::ActionWaitsForInterstitial());
}

// ---------------------------------------------------------------- RateNow

class RatePrompt : public Services {
   protected:
    // links has its initializer, so the recorder exists before this body runs and catches the
    // links that the prompt opens.
    RatePrompt() { vantorra::SetLinkOpener(links); }
    // The opener is process-wide; without this the recorder would stay installed for later tests.
    ~RatePrompt() override { vantorra::SetLinkOpener(nullptr); }
    // One opening of the main menu: a fresh scene with the prompt hidden.
    vantorra::RateNow* OpenMenu() {
        // The first opening has nothing to destroy. Later ones remove the previous prompt and
        // window, and the frame after that lets the removal finish before new objects are made.
        if (rate) engine::Destroy(rate->gameObject());
        if (popup) engine::Destroy(popup);
        Frame();
        popup = world.CreateGameObject("RatePnl");
        popup->SetActive(false);
        rate = world.CreateGameObject("RateNow")->AddComponent<vantorra::RateNow>();
        // Assigned before the next frame, in which the component starts and decides whether to
        // show the window.
        rate->PopUpWindow = popup;
        Frame();
        return rate;
    }
    std::shared_ptr<vantorra::RecordingLinkOpener> links = std::make_shared<vantorra::RecordingLinkOpener>();
    vantorra::RateNow* rate = nullptr;
    GameObject* popup = nullptr;
};

// The store starts empty, so the first opening refills the count to 6 and each later one takes one
// off: openings 1 to 7 leave 6, 5, 4, 3, 2, 1, 0. The window shows when 0 is reached, at 7, and
// after another refill at 14.
TEST_F(RatePrompt, ShowsOnEverySeventhOpening) {
    std::vector<int> shownAt;
    for (int opening = 1; opening <= 14; ++opening)
        if (OpenMenu()->PopUpWindow->activeSelf()) shownAt.push_back(opening);
    EXPECT_EQ(shownAt, (std::vector<int>{7, 14}));
}

// A stored 1 drops to 0 and shows the window. The next opening finds 0, refills to 6 and keeps the
// window hidden.
TEST_F(RatePrompt, CountdownRefillsAfterReachingZero) {
    keys::Set(keys::PopUpCount, 1);
    EXPECT_TRUE(OpenMenu()->PopUpWindow->activeSelf());
    EXPECT_EQ(keys::Get(keys::PopUpCount), 0);
    EXPECT_EQ(rate->CountIndicator, 0);
    EXPECT_FALSE(OpenMenu()->PopUpWindow->activeSelf());
    EXPECT_EQ(keys::Get(keys::PopUpCount), 6);
    EXPECT_EQ(rate->CountIndicator, 6);
}

TEST_F(RatePrompt, NeverStopsThePromptForGood) {
    keys::Set(keys::PopUpCount, 1);
    OpenMenu()->Never();
    EXPECT_EQ(keys::Get(keys::NeverShowPopUp), 1);
    // Never's choice has to hold after the preferences are read back, not just in memory.
    RestartPrefs();
    std::vector<bool> shown;
    // Eight openings are more than one whole countdown of seven, so a prompt that was still
    // counting would show at least once.
    for (int opening = 0; opening < 8; ++opening) shown.push_back(OpenMenu()->PopUpWindow->activeSelf());
    EXPECT_EQ(shown, std::vector<bool>(8, false));
    // A direct call must respect the stored choice as well, not just the countdown at start.
    rate->ShowPopUp();
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(RatePrompt, RateOpensTheConfiguredStorePage) {
    // The first call uses the default address and the second the changed field; the recorder keeps
    // both in order.
    OpenMenu()->Rate();
    rate->storePageUrl = "https://example.org/vantorra";
    rate->Rate();
    EXPECT_EQ(links->opened,
              (std::vector<std::string>{vantorra::kStorePageUrl, "https://example.org/vantorra"}));
}

TEST(LinkOpener, OnlyWebLinksAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    // Beyond other schemes, the refused cases cover a missing host, with or without a path, and a
    // space or line break inside the link.
    for (Case c : {Case{"https://example.org/a?b=c", true}, Case{"http://example.org", true},
                   Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                   Case{"https://", false}, Case{"https:///path", false}, Case{"https://exa mple.org", false},
                   Case{"https://example.org/\n--x", false}, Case{"", false}, Case{"HTTPS-ish://x", false}})
        EXPECT_EQ(vantorra::IsOpenableLink(c.url), c.ok) << c.url;
    // Used directly, without installing it: a refused link must return false and also stay out of
    // the record.
    vantorra::RecordingLinkOpener links;
    engine::Log::SetStderrEnabled(false);
    EXPECT_FALSE(links.OpenURL("file:///tmp/x"));
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(links.opened.empty());
}

// ---------------------------------------------------------------- PlayGamesManager

class SignIn : public Services {
   protected:
    // Builds the label and the manager in one batch, with both fields set before the batch ends
    // and so before the manager's first frame. Callers keep their own pointer to a fake service to
    // answer through it later; a null service makes the manager use the process-wide one.
    vantorra::PlayGamesManager* Make(std::shared_ptr<vantorra::GamesService> service) {
        world.BeginBatch();
        auto* go = world.CreateGameObject("PlayGamesManager");
        label = world.CreateGameObject("IdText")->AddComponent<engine::Text>();
        auto* manager = go->AddComponent<vantorra::PlayGamesManager>();
        manager->idText = label;
        manager->service = std::move(service);
        world.EndBatch();
        return manager;
    }
    engine::Text* label = nullptr;
};

TEST_F(SignIn, SuccessStoresLoggedAndShowsThePlayerId) {
    keys::Set(keys::Logged, 1);  // a previous run's value does not count
    auto games = std::make_shared<vantorra::FakeGamesService>();
    Make(games);
    Frame();
    EXPECT_EQ(games->calls, 1);
    // The start-up frame has cleared the 1 from the earlier run, since the service has not
    // answered yet.
    EXPECT_EQ(keys::Get(keys::Logged), 0);
    EXPECT_EQ(label->text, "Not Logged In");
    games->Succeed("pl-7f3a");
    Frame();
    EXPECT_EQ(keys::Get(keys::Logged), 1);
    EXPECT_EQ(label->text, "ID: pl-7f3a");
}

TEST_F(SignIn, FailureShowsLoginFailedAndStoresLoggedZero) {
    auto games = std::make_shared<vantorra::FakeGamesService>();
    Make(games);
    Frame();
    // Mutes only the console: the message still reaches the log buffer, where Log::Contains finds
    // it below.
    engine::Log::SetStderrEnabled(false);
    games->Fail("no network");
    Frame();
    engine::Log::SetStderrEnabled(true);
    EXPECT_EQ(label->text, "Login failed");
    EXPECT_EQ(keys::Get(keys::Logged), 0);
    EXPECT_TRUE(engine::Log::Contains("no network"));
}

// The fake answers during the sign-in call itself. The final text must be the player's ID, so the
// start-up text "Not Logged In" may not overwrite an early answer.
TEST_F(SignIn, AnAnswerAtOnceStillComesAfterTheStartUpText) {
    auto games = std::make_shared<vantorra::FakeGamesService>();
    games->autoAnswer = vantorra::FakeGamesService::AutoAnswer::Succeed;
    Make(games);
    Frame();
    Frame();
    EXPECT_EQ(label->text, "ID: player-1");
    EXPECT_EQ(keys::Get(keys::Logged), 1);
}

// With neither a service of its own nor a process-wide one, the manager must end in the ordinary
// failure state.
TEST_F(SignIn, NoServiceFails) {
    vantorra::SetGamesService(nullptr);
    Make(nullptr);
    Frame();
    Frame();
    EXPECT_EQ(label->text, "Login failed");
    EXPECT_EQ(keys::Get(keys::Logged), 0);
}

TEST_F(SignIn, DesktopServiceUsesTheContentAccount) {
    // Stays open until Resolve, so the test can see that sign-in was requested once before any
    // answer exists.
    engine::AsyncSource<std::string> contentSignIn;
    int calls = 0;
    auto desktop = std::make_shared<vantorra::ContentAccountGamesService>([&] {
        ++calls;
        return contentSignIn.GetAsync();
    });
    vantorra::SetGamesService(desktop);
    Make(nullptr);  // takes the process's service
    Frame();
    EXPECT_EQ(calls, 1);
    contentSignIn.Resolve(std::string("anon-1234"));
    Frame();
    EXPECT_EQ(label->text, "ID: anon-1234");
    // The service's callback refers to this test's local variables, so the process must not keep
    // it after they are gone.
    vantorra::SetGamesService(nullptr);

    engine::Log::SetStderrEnabled(false);
    // Has no sign-in function to call, which must end as a failed login. Make also points label at
    // a new text, so the check below does not read the first manager's.
    auto unconfigured = std::make_shared<vantorra::ContentAccountGamesService>(nullptr);
    Make(unconfigured);
    Frame();
    Frame();
    engine::Log::SetStderrEnabled(true);
    EXPECT_EQ(label->text, "Login failed");
}

// ---------------------------------------------------------------- frame rate

TEST_F(Services, FrameLimiterSleepsThenWaitsToTheNextFrameTime) {
    // The fake clock moves only when it is read or slept on: 0.1 ms a read, the requested time for
    // a sleep. An active wait therefore ends after a countable number of reads.
    double now = 10.0;
    std::vector<int> sleeps;
    int reads = 0;
    auto* limiter = world.CreateGameObject("FrameRate")->AddComponent<vantorra::FrameRateManager>();
    limiter->realTime = [&] {
        ++reads;
        now += 0.0001;  // the active wait re-reads the clock
        return now;
    };
    limiter->sleepMilliseconds = [&](int ms) {
        sleeps.push_back(ms);
        now += ms / 1000.0;
    };
    Frame();  // start-up: no cap of the engine's own, the first frame time
    EXPECT_EQ(engine::Application::targetFrameRate, 9999);
    const float start = limiter->currentFrameTime;
    EXPECT_NEAR(start, 10.0001f, 1e-4f);

    Frame();  // the limiter's first end of frame: 1/120 s after the start
    // The next frame time is the previous one plus the frame's length, not the current clock plus
    // it, so a late frame does not shift those after it.
    EXPECT_NEAR(limiter->currentFrameTime, start + 1.0f / 120.0f, 1e-5f);
    EXPECT_GE(now, static_cast<double>(limiter->currentFrameTime));
    EXPECT_TRUE(sleeps.empty());  // 8.3 ms is within the 10 ms margin: only the active wait
    limiter->TargetFrameRate = 30.0f;
    // The new frame time is 33.3 ms after the last. The limiter sleeps 23 ms and covers the rest,
    // about 10 ms, by reading the clock roughly a hundred times.
    Frame();
    EXPECT_EQ(sleeps, std::vector<int>{23});  // 33.3 ms - 10 ms, whole milliseconds truncated
    EXPECT_GE(now, static_cast<double>(limiter->currentFrameTime));

    limiter->TargetFrameRate = 0.0f;  // would never end the wait: not limited
    reads = 0;
    limiter->LimitFrame();
    // LimitFrame must return before its first look at the clock.
    EXPECT_EQ(reads, 0);
    // A static engine setting that the limiter's start changed to 9999.
    engine::Application::targetFrameRate = -1;
}

// The limiter holds its rate however long the game has run: 120 frames at 120 fps take one second
// of real time after ten seconds, after 4.5 hours and after 100 hours of play.
TEST_F(Services, FrameLimiterHoldsItsRateAfterHoursOfPlay) {
    // A float near 360000 (100 hours in seconds) has steps of 1/32 s, longer than a frame of 1/120
    // s, so frame times summed in a float would fail here.
    for (const double startedAt : {10.0, 4.5 * 3600.0, 100.0 * 3600.0}) {
        double now = startedAt;
        auto* limiter = world.CreateGameObject("FrameRate")->AddComponent<vantorra::FrameRateManager>();
        limiter->realTime = [&] { return now += 1e-6; };
        limiter->sleepMilliseconds = [&](int ms) { now += ms / 1000.0; };
        Frame();  // start-up: the first frame time is now
        const double first = now;
        for (int frame = 0; frame < 120; ++frame) limiter->LimitFrame();
        // 120 frames of 1/120 s make one second; the 1 ms tolerance leaves room for the last
        // wait's overshoot.
        EXPECT_NEAR(now - first, 1.0, 1e-3) << "after " << startedAt << " s";
        // The limiter's clock functions refer to this round's now, so it has to go before that
        // variable does.
        engine::Destroy(limiter->gameObject());
        Frame();
    }
    engine::Application::targetFrameRate = -1;
}

TEST_F(Services, FpsCounterAveragesAndRefreshesEveryTwentyOneFrames) {
    auto* counter = world.CreateGameObject("FPS")->AddComponent<vantorra::FPScounter>();
    counter->noText = world.CreateGameObject("FpsText")->AddComponent<engine::Text>();
    // Twenty-one frames fill the counter without a refresh, so the text is still empty although
    // fps is already known.
    for (int i = 0; i < 21; ++i) world.Step(1.0 / 50);
    EXPECT_EQ(counter->fps, 50);
    EXPECT_TRUE(counter->noText->text.empty());
    world.Step(1.0 / 50);  // the 22nd frame
    EXPECT_EQ(counter->noText->text, "FPS: 50");
    EXPECT_EQ(counter->frame_rate.size(), 20u);

    // The average of the last 20 rates: 10 at 100 fps and 10 at 50 fps.
    for (int i = 0; i < 10; ++i) world.Step(1.0 / 100);
    EXPECT_EQ(counter->fps, 100);
    // (10 x 100 + 10 x 50) / 20 = 75.
    EXPECT_EQ(counter->fpsAverage, 75);
    // 22 + 10 + 11 = 43, which is 21 frames after the refresh at 22. The last 20 rates are all 100
    // by then, so the text shows 100.
    for (int i = 0; i < 11; ++i) world.Step(1.0 / 100);  // frame 43: the next refresh
    EXPECT_EQ(counter->noText->text, "FPS: 100");

    engine::Time::timeScale = 0.0f;  // the rate is of real time, also while paused
    world.Step(1.0 / 40);
    EXPECT_EQ(counter->fps, 40);
    engine::Time::timeScale = 1.0f;
}

}  // namespace
