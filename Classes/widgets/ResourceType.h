#pragma once
// The kinds of resource and point used in costs, rewards and icons. The
// ranges (cards, skill books, experience books, spirits) are a base plus the
// item's own number.

enum RESOURCE_TYPE {
  RES_NONE = 0,
  RES_GOLD = 1,
  RES_STEEL = 2,
  RES_OIL = 3,
  RES_ARMY_POINT = 4,
  RES_DIAMOND = 5,
  RES_SKILL_POINT = 6,
  RES_BOSS_POINT = 7,
  RES_BOSS_POINT_2 = 8,
  RES_BOSS_POINT_3 = 9,
  RES_EXP = 10,
  RES_RANK_POINT = 11,
  RES_BOSS_POINT_4 = 12,
  RES_BOSS_POINT_5 = 13,
  RES_FREEZE_POINT = 14,
  RES_MIND_POINT = 15,
  RES_CARD_BASE = 20,  // + card type, up to 30
  RES_GENERAL_EXP = 31,
  RES_SKILL_SLOT = 40,
  RES_SKILL_BASE = 40,     // + skill book id, 41 to 79
  RES_EXP_BOOK_BASE = 80,  // + book type, up to 90
  RES_SPIRIT_BASE = 100,   // + spirit type, 101 to 104
};
