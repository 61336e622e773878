#pragma once
// A small store for any record as a compact JSON text file: SAVE_FOLDER + file name + ".txt",
// with numbered names for files that are already taken and a look-up of the file written last.
//
// SAVE_FOLDER is the installed application's data folder (engine::paths::StreamingAssetsPath(),
// which honours $VANTORRA_ASSETS_DIR) followed by "Saves/", fixed at the first use. A file name
// must be a plain name (the rule of LevelStore::IsValidLevelName) or LevelFileError is thrown
// before any file is touched. A missing file reads as no value; other file system failures and
// malformed JSON are LevelFileError.

#include <optional>
#include <string>
#include <string_view>

#include "levels/json_text.h"

namespace vantorra {

class SaveSystem {
   public:
    SaveSystem() = delete;

    // Once per process (or after ResetForTests): fixes SAVE_FOLDER and creates it when missing.
    // Every other operation calls it first.
    static void Init();

    // Writes `saveString` as the whole content of the file. With `overwrite` an existing file of
    // that name is replaced; without it the first free name of fileName, fileName_2, fileName_3,
    // ... is used (the suffix _1 never).
    static void Save(std::string_view fileName, std::string_view saveString, bool overwrite);

    // The whole text of fileName's file, or no value when there is no such file.
    static std::optional<std::string> Load(std::string_view fileName);

    // The text of the ".txt" file with the latest last-write time (the first listed among equally
    // recent ones), or no value when the folder holds none.
    static std::optional<std::string> LoadMostRecentFile();

    template <JsonRecord T>
    static void SaveObject(const T& saveObject) {
        SaveObject("save", saveObject, false);
    }
    template <JsonRecord T>
    static void SaveObject(std::string_view fileName, const T& saveObject, bool overwrite) {
        Save(fileName, WriteJsonRecord(saveObject, JsonLayout::Compact), overwrite);
    }
    template <JsonRecord T>
    static std::optional<T> LoadObject(std::string_view fileName) {
        std::optional<std::string> text = Load(fileName);
        if (!text) return std::nullopt;
        return ReadJsonRecord<T>(*text);
    }
    template <JsonRecord T>
    static std::optional<T> LoadMostRecentObject() {
        std::optional<std::string> text = LoadMostRecentFile();
        if (!text) return std::nullopt;
        return ReadJsonRecord<T>(*text);
    }

    // SAVE_FOLDER (ends in "/").
    static std::string SaveFolder();

    // Forgets SAVE_FOLDER and the Init flag, so a changed $VANTORRA_ASSETS_DIR takes effect.
    static void ResetForTests();
};

}  // namespace vantorra
