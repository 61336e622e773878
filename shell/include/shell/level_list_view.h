#pragma once
// What the scene carrier needs of the menu's level lists. The lists themselves (built-in, own and
// imported levels) live with the level browser; each implements this interface next to its
// component base, so the carrier finds them without depending on the browser:
//
//   class CustomLvlManager : public engine::Component, public vantorra::LevelListView {
//       LevelListKind levelListKind() const override { return LevelListKind::Custom; }
//       void ReloadLevelList() override { LoadLevels(); }
//   };

namespace vantorra {

enum class LevelListKind { BuiltIn, Custom, Imported };

class LevelListView {
   public:
    virtual ~LevelListView() = default;
    virtual LevelListKind levelListKind() const = 0;
    // Rebuilds the list from its source: the built-in list's LoadLvls, the file lists' LoadLevels.
    virtual void ReloadLevelList() = 0;
};

}  // namespace vantorra
