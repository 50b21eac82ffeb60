// Save restore: the bytes are a save, and the shipped store is started on it and played for
// a second. Either a whole database file (bytes starting with SQLite's header), or rows of
// one, a line each: "<save|settings>\t<key>\t<kind>\t<value>", the value NULL, a whole
// number, a number with a fraction, or else text. Rows go into a save this build made, so
// the fuzzer spends its time on what the rows hold. Whatever they hold, the store must come
// up with sound values: money never below 0, prices within their full price, levels within
// their table.
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "StartGame.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/persist/SaveDatabase.h"
#include "fuzz/FuzzWorld.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/UpgradeZone.h"

namespace {

namespace fs = std::filesystem;
using namespace farm::_01_Scripts;

const std::string& SaveFolder() {
    static const std::string dir = [] {
        std::string t = (fs::temp_directory_path() / "fuzz-save-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        return t;
    }();
    return dir;
}

void RemoveSave(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind("save.db", 0) == 0 && e.path().filename() != "save.db.lock")
            fs::remove(e.path(), ec);
}

void Bind(sqlite3_stmt* st, int index, const std::string& text) {
    if (text == "NULL") {
        sqlite3_bind_null(st, index);
        return;
    }
    char* end = nullptr;
    errno = 0;
    const long long i = std::strtoll(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0' && errno == 0) {
        sqlite3_bind_int64(st, index, i);
        return;
    }
    const double d = std::strtod(text.c_str(), &end);
    if (!text.empty() && *end == '\0') {
        sqlite3_bind_double(st, index, d);
        return;
    }
    sqlite3_bind_text(st, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A save made by this build, then the rows written over it.
bool WriteRows(const std::string& dir, const std::string& rows) {
    {
        std::string notice;
        if (!engine::SaveDatabase::Open(dir, engine::OpenOptions{}, &notice)) return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir + "/save.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    std::istringstream in(rows);
    std::string line;
    while (std::getline(in, line)) {
        std::string f[4];
        size_t at = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t tab = i < 3 ? line.find('\t', at) : std::string::npos;
            f[i] = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
            if (tab == std::string::npos && i < 3) break;
            at = tab + 1;
        }
        if (f[0] != "save" && f[0] != "settings") continue;
        sqlite3_stmt* st = nullptr;
        const std::string sql = "INSERT OR REPLACE INTO " + f[0] + "(key, kind, value) VALUES(?1, ?2, ?3)";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, f[1].c_str(), static_cast<int>(f[1].size()), SQLITE_TRANSIENT);
            Bind(st, 2, f[2]);
            Bind(st, 3, f[3]);
            sqlite3_step(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return true;
}

void CheckSound(engine::World& world) {
    auto* money = world.assets().Find<GameDataSystemScripts::IntValue>("PlayerMoney");
    if (money && money->Value < 0) std::abort();
    for (const char* level : {"CarryLevel", "StockerLevel"}) {
        auto* v = world.assets().Find<GameDataSystemScripts::IntValue>(level);
        if (v && (v->Value < v->savedMin || v->Value > v->savedMax)) std::abort();
    }
    world.ForEachObject([](engine::GameObject& o) {
        if (auto* t = o.GetComponent<Gameplay::GroundUnlockerMoney>())
            if (t->CurrentPrice() < 0 || t->CurrentPrice() > t->objUnlockPrice) std::abort();
        if (auto* t = o.GetComponent<Gameplay::GroundUnlockerItem>())
            if (t->CurrentPrice() < 0 || t->CurrentPrice() > t->objUnlockPrice) std::abort();
        if (auto* z = o.GetComponent<Gameplay::UpgradeZone>())
            if (z->CurrentPrice() < 0 || z->CurrentPrice() > z->PriceOfLevel()) std::abort();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = SaveFolder();
    RemoveSave(dir);
    const std::string bytes = fuzz::Text(data, size);
    if (bytes.rfind("SQLite format 3", 0) == 0) {
        std::ofstream(dir + "/save.db", std::ios::binary) << bytes;
    } else if (!WriteRows(dir, bytes)) {
        return 0;
    }
    {
        engine::World world(engine::WorldOptions{0.02, 8, 1});
        farm::StartOptions start;
        start.saveDir = dir;
        start.contentDir = fuzz::ContentFolder();
        std::string error;
        if (farm::StartWorld(world, start, nullptr, &error) != farm::StartResult::Started) {
            std::fprintf(stderr, "fuzz: the shipped store does not start: %s\n", error.c_str());
            std::abort();
        }
        world.Advance(0.1);
        CheckSound(world);
        world.Advance(0.9);
        CheckSound(world);
        engine::Log::Get().Clear();
    }
    return 0;
}
