#pragma once
// TestCloudUGC: the component that connects the game to the content service. When its scene
// starts it signs the player in anonymously; it uploads one of the player's own levels as a pair
// of public items: the level item (the level file, tagged with the level tag) and the info item
// (the level's LevelInfo record, tagged with the level-info tag, pointing at the level item).
//
// The service is ContentServiceSystem::Get() of the running World.

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace vantorra {

class TestCloudUGC : public engine::Component {
    ENGINE_COMPONENT(TestCloudUGC)
   public:
    bool isInit = false;                               // Init has run for this object
    engine::Ref<engine::GameObject> uploadedText;      // notice shown for 1 s after a successful upload
    engine::Ref<engine::GameObject> uploadFailedText;  // notice shown for 2 s after a failed upload

    // Starts InitAndSignIn, then runs Init.
    void Start() override;

    // Initialises the services and signs in; logs "Signed In: " + the player's identifier.
    // Returns at its first wait. A failure is not caught: it ends the routine with an error in
    // the log, and the game carries on.
    void InitAndSignIn();

    // Once per object: creates the info folder (LevelStore::InfoSaveFolder) when it is missing.
    void Init();

    // Starts CreateContent and returns when it first waits or ends. `difficulty` is not used: the
    // info record takes the difficulty from the level file. `Pnl` is the caller's input-blocking
    // panel, hidden when the upload ends.
    void UploadContent(const std::string& levelName, std::int32_t difficulty, engine::GameObject* Pnl);

    // The upload of SAVE_FOLDER + levelName + ".json". On success it logs "Created content: " +
    // level item id + " and it's info thingy: " + info item id, hides Pnl and starts
    // uploadSuccessful. On any failure it hides Pnl too and starts uploadFailed; a service error
    // is logged and ends the routine, any other error (missing or unreadable level file, a text
    // that does not parse, a failed write of the info file) ends it as an unhandled error in the
    // log. A failure before the level item was created makes no service call at all.
    engine::Routine CreateContent(std::string levelName, std::int32_t difficulty,
                                  engine::Ref<engine::GameObject> Pnl);

    // Shows uploadedText for 1 second of game time.
    engine::Routine uploadSuccessful();
    // Shows uploadFailedText for 2 seconds of game time.
    engine::Routine uploadFailed();

    // Diagnostics that write service contents to the log; each returns at its first wait and
    // logs a service error and ends, except GetTagList, which catches nothing.
    void FindContents();
    void DownloadContent(const std::string& contentId);
    void SubscribeContent(const std::string& contentId);
    void DownloadSubscribedContent();
    void GetTagList();
    void ShowContents() {}

   private:
    engine::Routine SignInRoutine();
    engine::Routine FindContentsRoutine();
    engine::Routine DownloadContentRoutine(std::string contentId);
    engine::Routine SubscribeContentRoutine(std::string contentId);
    engine::Routine DownloadSubscribedContentRoutine();
    engine::Routine GetTagListRoutine();
};

}  // namespace vantorra
