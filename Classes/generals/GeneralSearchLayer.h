#pragma once
// The general search screen: three search slots, each searched with a free
// search or, when none is left, for the slot's diamond price; the bases the
// server found, one card each with its guarding general (portrait, stars,
// name and level, skills) and its attack button.
//
// Opening sends the slot request (170); a search sends 171, an attack 172
// (through the home base's troops-low tip); only the answers to its own
// searches and attacks are taken, another gets one line. The slots'
// cool-downs run down every second once the first 170 reply is in, and a
// slot whose cool-down ends gets one free search. A granted attack (172) sets battle type 10 and
// the defender, and the home base leaves for the battle 0.1 s later.
//
// Layout "ui/general_search.ExportJson": "close_btn" and "ListView_7" are
// required (init fails with one line without them); "bg" and per slot t
// (0 to 2) "search<t>_btn", "search<t>_cd_text", "search<t>_cost_text" are
// used when present. Cards are named "layout_btn" (attack) and "btn_skill"
// (skill icons).
//
// create() adds it to the running scene (tag and z-order 1016, name
// "GeneralSearchLayer"). A receiver (IMsgProcess) of 170 to 172 while it
// lives; a reply after it has left the scene is ignored. Main thread only.
#include <array>

#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

namespace engine {
namespace ui {
class Button;
class ListView;
class Text;
}  // namespace ui
}  // namespace engine

class GeneralSearchLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr int kSlots = 3;

  static GeneralSearchLayer* create();
  // The running scene's child named "GeneralSearchLayer", or null.
  static GeneralSearchLayer* getGeneralSearchLayer();

  // Script event 1016 closed, the sheet dropped, sound 110.
  ~GeneralSearchLayer() override;
  bool init() override;

  void msgRecvCallbacks(int cmd, void* data, int len) override;
  // The one-second tick of the slots.
  virtual void updateCD(float dt);

  void runOpenAction();
  void openActionCallBack() {}
  void setSearchStatus(const msg::general_search_info& slot);
  void setSearchResult(const google::protobuf::RepeatedPtrField<msg::general_search_result>& results);
  engine::ui::Widget* initCustomMode(const msg::general_search_result& result);
  // Close, slot and skill buttons: they act when a touch begins.
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // The cards' attack buttons: they act when a touch ends.
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Asks to attack the found base `resultId` (172): the cards' buttons and
  // the home base's troops-low warning go on through here, so that the
  // screen takes the answer as its own.
  void attack(int resultId);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // The search result the player attacks; the general-search start and end
  // commands (173, 174) send it.
  static inline int m_nLastAttackResultID = 0;

  // ---- reading the screen (tests) ----
  engine::ui::Widget* getRoot() const { return m_pRoot; }
  engine::ui::ListView* getResultList() const { return m_pResultList; }
  const google::protobuf::RepeatedPtrField<msg::general_search_info>& getSlots() const { return m_slots; }
  engine::ui::Button* slotButton(int type) const;
  engine::ui::Text* slotCostText(int type) const;
  engine::ui::Text* slotDescText(int type) const;
  int getLastSearch() const { return m_nLastSearch; }
  bool isTicking() const;

 protected:
  friend struct engine::Creator;
  GeneralSearchLayer() = default;

 private:
  msg::general_search_info* storedSlot(int type);
  void search(int type);
  void close();
  void onSlots(const void* data, int len);
  void onSearch(const void* data, int len);
  void onPick(const void* data, int len);

  google::protobuf::RepeatedPtrField<msg::general_search_info> m_slots;
  engine::ui::Widget* m_pRoot = nullptr;
  engine::ui::ListView* m_pResultList = nullptr;
  std::array<engine::ui::Button*, kSlots> m_pSlotButtons{};
  std::array<engine::ui::Text*, kSlots> m_pSlotDescTexts{};
  std::array<engine::ui::Text*, kSlots> m_pSlotCostTexts{};
  engine::Size m_visibleSize;
  float m_fScale = 1;
  int m_nLastSearch = 0;
  bool m_bOpened = false;   // sheet loaded and script event raised
  bool m_bLeaving = false;  // an attack was granted: the base leaves
  baserequests::Awaited m_awaited{"GeneralSearchLayer"};  // the searches and attacks sent
};
