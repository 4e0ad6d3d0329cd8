#pragma once
// The kinds of battle (IPublicData::m_nBattleType) and what the defender's
// uid means to an attack screen. Pure functions, any thread.

// Set by the screen that starts a battle, before the battle screen is made;
// the home base writes BATTLE_NONE.
enum BATTLE_TYPE {
  BATTLE_NONE = 0,
  BATTLE_PVE = 1,      // campaign stage
  BATTLE_PVP = 2,      // a picked player base (also a revenge, with the revenge flag)
  BATTLE_REVENGE = 3,  // turned into BATTLE_PVP before the screen is made
  BATTLE_ARENA = 4,
  BATTLE_VISIT = 5,  // looking at another base; no battle screen
  BATTLE_LEGION = 6,
  BATTLE_BOSS = 7,
  BATTLE_ELITE = 8,
  BATTLE_ALLPVP = 9,
  BATTLE_GENERAL_SEARCH = 10,
};

namespace BattleType {

// Defender uids 0 to 99 are scripted bases.
constexpr int kLastScriptedUid = 99;
// The defender uid whose buildings start with their recorded damage.
constexpr int kDamageReportUid = 9999;

// The stage script builds the base: a campaign battle (or no type), or a
// general search against a scripted uid.
constexpr bool isScripted(int type, int defenderUid) {
  return type == BATTLE_NONE || type == BATTLE_PVE ||
         (type == BATTLE_GENERAL_SEARCH && defenderUid <= kLastScriptedUid);
}

// The loot and rank-point panels are shown: a player battle, or an elite
// battle against a player's uid.
constexpr bool hasPvpHud(int type, int defenderUid) {
  return type == BATTLE_PVP || type == BATTLE_REVENGE ||
         (type == BATTLE_ELITE && defenderUid > kLastScriptedUid);
}

// The battle seeds its generator from the two uids only against a defender
// above 100.
constexpr bool seedsRandom(int defenderUid) { return defenderUid > 100; }

// The seed of such a battle: the uid sum, computed unsigned so that large
// uids wrap instead of overflowing.
constexpr unsigned battleSeed(int playerUid, int defenderUid) {
  return static_cast<unsigned>(playerUid) + static_cast<unsigned>(defenderUid);
}

// Surviving buildings start with the table's HP less their damage.
constexpr bool startsDamaged(int defenderUid) { return defenderUid == kDamageReportUid; }

// A defender's boss is placed even with no HP left.
constexpr bool placesSpentBoss(int defenderUid) { return defenderUid > kDamageReportUid; }

}  // namespace BattleType
