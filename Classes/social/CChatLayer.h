#pragma once
// The chat panel: one object for the whole session, hanging at the left edge
// of the screen above the home base. It is made on first demand
// (getChatLayer), puts itself into the running scene under tag 1012 at
// z-order 1003 and survives the session restarts that clear the other
// layers. A tap on its toggle "chat_btn" slides it in from the left or back
// out in 0.25 s; four group buttons choose public, legion, battle records or
// mail, and two top buttons choose between a group's two lists. The lists
// are built lazily, each a node tagged with its CHAT_TYPE_TAG inside the
// background "chat_bg".
//
// The panel is not a receiver: the global receiver and the home base feed it
// through the insertion operations below, after they have stored what came
// in the player model. Bugle and notice messages wait in the model's lists
// and move into the system list once a second, a fresh one held at the top
// for a while (15 s a bugle, 60 s a notice) on the monotonic clock.
//
// Placements come from the UI table's screen "chat" at the current
// RESOLUTION; a missing key of the frame fails init (create gives null), a
// missing key of a list leaves that list without its list view, and
// insertions into it are skipped. Main thread only.

#include <map>
#include <string>

#include "engine/base/Create.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "social/ChatTypeTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/SheetSprites.h"

namespace engine {
class EventListenerCustom;
class Label;
class Node;
class Scale9Sprite;
namespace ui {
class Button;
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

// What each item of the public and system lists keeps of its message.
// `time` is the wall clock (seconds) at the moment the item was built, not
// the message's own time.
struct PUBLIC_MSG_INFO_TAG {
  int type = 0;
  int id = 0;
  int time = 0;
  int uid = 0;
  int legion_id = 0;
};

// The record an item of lists 2 and 3 owns (its user object): released with
// the item. Besides the record it keeps the monotonic moment the item was
// built, which the pins measure from.
class PublicMsgRecord : public engine::Ref {
 public:
  static PublicMsgRecord* create(const PUBLIC_MSG_INFO_TAG& info, int64_t builtSeconds);
  ~PublicMsgRecord() override;
  PUBLIC_MSG_INFO_TAG info;
  int64_t builtSeconds = 0;  // monotonic whole seconds
  // Records alive now (tests watch the trim release them).
  static int liveCount();

 private:
  PublicMsgRecord() = default;
};

class CChatLayer : public engine::Layer {
 public:
  static constexpr int kTag = 1012;
  static constexpr int kZOrder = 1003;
  static constexpr size_t kListMax = 30;
  static constexpr int kBuglePinSeconds = 15;
  static constexpr int kNoticePinSeconds = 60;
  static constexpr float kSlideSeconds = 0.25f;

  static CChatLayer* create();
  ~CChatLayer() override;
  // Builds the frame (see the source); false when a placement of the frame
  // is missing.
  bool init() override;
  // The running scene's child with the tag 1012; when there is none, creates
  // the panel (its initialisation adds it to the running scene) and returns
  // it. Null when no scene runs or the panel cannot be built.
  static CChatLayer* getChatLayer();
  // The running scene's chat panel when one exists; never creates one.
  static CChatLayer* findChatLayer();

  // ---- what the global receiver and the home base tell the panel -------------
  // Virtual so that the receivers' tests can watch the calls.
  // After an accepted revenge attack: marks the remembered report revenged.
  virtual void revenReply();
  // The offline reply, in its order: public lines to the top of list 2,
  // bugles and notices to the top of list 3, so its last message ends on
  // top; then the model's legion messages from last to first. This fill
  // and the two below leave out an item its list shows already (by id): a
  // reply that comes again lists nothing twice.
  virtual void showOffLineMsg(const msg::offline_msg_reply& reply);
  // A pushed line: kind 1 to the public list, the legion kinds to the legion
  // list; bugles and notices wait in the model for the one-second update.
  virtual void insertMsg(const msg::msg_info& info);
  // The model's mails, last to first, each to the top of its list; then the
  // offline time is saved.
  virtual void showOffLineMail();
  virtual void insertMail(const msg::mail_info& mail);
  // The model's defence and then attack records, each last to first; then
  // the offline time is saved.
  virtual void showOffLineBattleReport();
  virtual void insertBattleRecord(const msg::battle_report_info& record);
  // The player joined a legion: the legion chat list replaces the tip.
  virtual void agreeLegionInvite();
  // The answered join application or invitation leaves its list.
  virtual void removeLegionChatItem(int msgId);
  virtual void removeLegionInviteItem(int msgId);
  // The attachment of mail `mailId` was taken: the mail leaves the model and
  // its item the mail list.
  virtual void getMailItemReply(int mailId);
  // Empties lists 2, 5, 6, 8, 9 and 11 (a new login refills them); the
  // system list keeps its items.
  virtual void clearListViewItems();
  int getListClearCount() const { return m_nListClears; }

  // ---- frame, tabs and sliding ----------------------------------------------------
  // `top` false: selects group `tag`; true: a top-button choice in group
  // `tag` (`left` for "top_btn_l").
  void setLeftBtnStatus(CHAT_TYPE_TAG tag, bool top, bool left);
  // Labels and marks the top buttons of `group`, stores the list to show and
  // shows it (a top-button choice first stores the group's list).
  void setTopBtnStatus(CHAT_TYPE_TAG group, bool top, bool left);
  // Shows list node `show` (creating or replacing it as needed) and hides
  // `previous`.
  void showLayer(CHAT_TYPE_TAG show, CHAT_TYPE_TAG previous);
  // Makes sure list node `tag` exists without showing it; null when it
  // cannot be made.
  engine::Node* createLayer(CHAT_TYPE_TAG tag);
  // The "list_view" of node `tag`, or null.
  engine::ui::ListView* getViewListByTag(CHAT_TYPE_TAG tag) const;
  void setInputTextVisable(CHAT_TYPE_TAG tag, bool visible);
  void showLegionNotExistTip(CHAT_TYPE_TAG tag);
  void createPublicChatLayer();
  void createSystemMsgLayer();
  void createLegionChatLayer();
  void createLegionNoticeLayer();
  void createDefineRecordLayer();
  void createAttackRecordLayer();
  void createMailLayer();
  void moveToLeft();
  void moveToRight();
  // The end of a slide, with the toggle: flips its open flag, enables it,
  // saves the read flags after a close, repairs a shown legion list after an
  // opening, clears `m_bMoving` and redraws the red marks.
  void onActionFinish(engine::Node* toggle);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  // Every button of the panel, told apart by name; acts on the ended touch.
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // An item tapped (the selection's end) in the shown list: another
  // player's public line opens the pop-up menu with the legion entries, a
  // legion line the one without them (never for the player's own lines or
  // a uid 0); a mail or legion notice counts as read and unfolds, folding
  // the list's item tapped before, or folds again.
  void selectItemEvent(engine::Ref* sender, engine::ui::ListView::EventType type);
  // Lays a mail or notice item out unfolded or folded from the "chat_mail_*"
  // placements, with the read look; an item without "title" and "contents"
  // is left as it is, a missing placement stops the change there.
  void updateEmailLayout(engine::ui::Widget* item, bool unfold);

  // Sets (on) the red mark bit of news key 4, 5, 7 or 10, or clears (off) the
  // bit of the list just shown (5, 6, 8 or 11); whether a bit changed.
  bool changeRedRemind(int tag, bool on);
  // Redraws the marks from m_nRedRemind.
  void changeRedRemindTip();
  bool getRedRemid(int bit) const { return bit >= 0 && bit < 4 && ((m_nRedRemind >> bit) & 1) != 0; }
  // Items of the legion chat list whose user data (message kind) is `type`;
  // 0 without the list.
  int getLegionNumByType(int type) const;
  static void resetBtnStatus(engine::ui::Button* button);
  static void setBtnDisable(engine::ui::Button* button);

  // ---- sending --------------------------------------------------------------------
  std::string getInputTextString(CHAT_TYPE_TAG tag) const;
  void clearInputText(CHAT_TYPE_TAG tag);
  // The number a command word's text carries: read after its first
  // (word length + 1) bytes, leading blanks skipped, an optional sign, then
  // decimal digits; none gives 0, a text no longer than that gives 0, and a
  // run beyond int saturates.
  static int commandNumber(const std::string& text, size_t wordLength);

  // ---- public and system lists ------------------------------------------------------
  void inserPublicMsg(const msg::msg_info& info, bool top);
  int getInsterIndexBy(int type);
  void insterPublicMsgBy(const msg::msg_info& info, int index);
  engine::ui::Layout* initPublicMsgMode(const msg::msg_info& info);
  bool checkMsgInShowTime(int type);
  void updatePublicMsg(float dt);
  // Local time: kind 1 "%H:%M:%S", kind 2 "%m-%d %H:%M", others "".
  static std::string formatTime(int seconds, int kind);

  // ---- legion list (CChatLayerLegion.cpp) -----------------------------------------------
  // Files one legion message: a row of its kind at its place in list 5
  // (join applications on top, the rest below them, newest first, at most
  // 30 rows, one row per message id), a support update moving its bars, an
  // invitation onto the invitation page while the player has no legion.
  // `fromOffline`: the stored list after login (an offline support request
  // raises no mark). Without a legion only invitations pass.
  void inserLegionMsg(const msg::msg_info& info, bool fromOffline);
  // 0 for a join application, the number of listed applications for a chat
  // line, a support request or a join result, -1 for any other kind.
  int getLegionChatInsertIndex(int type) const;
  // The first row from the top tagged `msgId` leaves list 5.
  void removeOldLegionSupport(int msgId);
  // Rows of list 5 (tag = message id, user data = kind, touch enabled, as
  // wide as the list); null when the list or a placement is missing.
  engine::ui::Layout* initLegionChat(const msg::msg_info& info);
  engine::ui::Layout* initLegionSupport(const msg::msg_info& info);
  engine::ui::Layout* initLegionJion(const msg::msg_info& info);
  // Moves the bar and count of every row of the request; takes away the
  // support button once at most one unit is missing, never gives it back.
  void updateLegionSupportInfo(const msg::msg_info& info);
  // The invitation page in place of the no-legion tip, the row on its top.
  void insertLegionInvite(const msg::msg_info& info);
  engine::ui::Layout* initLegionInvite(engine::ui::ListView* list, const msg::msg_info& info);
  // Support received of wanted, in percent, within 0-100 (0 when nothing
  // is wanted).
  static float supportPercent(int cur, int max);

  // ---- mail and legion notices (CChatLayerMail.cpp) ----------------------------------------
  // A mail row at `index` of list 11; the list keeps no more rows than the
  // model keeps mails (the bottom row gives way).
  void insertEmail(const msg::mail_info& mail, int index);
  // A notice row at `index` of list 6, at most 30 rows.
  void insertLegionNotices(const msg::mail_info& mail, int index);
  // What an insert does before it makes the row: the list, made when
  // missing, and the new-mail mark the mail may raise; null when there is
  // no list (for notices, also without a legion), and nothing is made.
  engine::ui::ListView* mailListFor(const msg::mail_info& mail);
  engine::ui::ListView* noticeListFor(const msg::mail_info& mail);
  // Whether every mail row (gifts included) or notice row can be made: the
  // placements they read are all there. Logs nothing.
  static bool mailRowsPlaceable();
  static bool noticeRowsPlaceable();
  // The text of what a mail holds: one text-883 entry (name, amount) for
  // every amount above 0, in a fixed order.
  static void showResourceIcon(engine::Label* label, const msg::resource_info& item,
                               const google::protobuf::RepeatedPtrField<msg::general_spirit>& spirits,
                               const google::protobuf::RepeatedPtrField<msg::general_skill>& skills,
                               const google::protobuf::RepeatedPtrField<msg::general_book>& books);
  static std::string resourceText(const msg::resource_info& item,
                                  const google::protobuf::RepeatedPtrField<msg::general_spirit>& spirits,
                                  const google::protobuf::RepeatedPtrField<msg::general_skill>& skills,
                                  const google::protobuf::RepeatedPtrField<msg::general_book>& books);

  // ---- battle records (CChatLayerRecords.cpp) ----------------------------------------------
  struct BATTLE_UNIT_INFO_TAG {
    int id = 0;
    int lv = 0;
    int num = 0;
  };
  using UnitMap = std::map<int, BATTLE_UNIT_INFO_TAG>;
  static constexpr size_t kRecordMax = 15;
  void showBattleConsumeInfo(engine::Node* row, const msg::battle_report_info& report);
  void showPlunderResIcom(engine::Node* node, const msg::resource_info& resource);
  void showBattleStarNum(engine::Node* row, int stars);
  void insertConsumeTroops(engine::ui::ListView* list, const msg::battle_report_info& report);
  void insertConsumeBoss(engine::ui::ListView* list, const msg::battle_report_info& report);
  void insertConsumeSuppotrTroops(engine::ui::ListView* list, const msg::battle_report_info& report);
  void insertConsumeUnit(engine::ui::ListView* list, UnitMap& units, int kind);
  void insertConsumeSupportFlag(engine::ui::ListView* list);
  // The pick of a revenge failed: nothing is being avenged any more.
  void revengeFailed();

  // ---- battle replays -----------------------------------------------------------------
  // Report `reportId` of the defence (list 0) or attack (list 1) records:
  // when one of its players is known (uid above 0) the panel keeps a copy
  // and the loading transition leads to startPlayback; otherwise nothing.
  void battlePlayBack(int reportId, int list);
  // The home base goes and the replay of the kept report opens in its place.
  void startPlayback();
  // The revenge attack on the attacker of defence record m_nRevengeId
  // (battle type 3), unless the troops-low warning stops it.
  void startRevenge();
  int getRevengeId() const { return m_nRevengeId; }
  // The last tapped index of the mail list and of the legion notice list;
  // -1 before any tap.
  int getMailOpenIndex() const { return m_nMailOpenIndex; }
  int getNoticeOpenIndex() const { return m_nNoticeOpenIndex; }

  // ---- state, for the screens and tests that look in ----------------------------------
  int getCurGroup() const { return m_nCurGroup; }
  int getShowList() const { return m_nShowList; }
  int getRedRemind() const { return m_nRedRemind; }
  bool isMoving() const { return m_bMoving; }
  bool isOpen() const;
  // Read flags counted since the last save; saved when the panel slides closed.
  bool hasUnsavedReadFlags() const { return m_bMailReadChanged; }
  // A tapped mail or legion notice counts as read; only a newly read one
  // needs a save.
  void markMailRead(int id);
  engine::Node* getBackground() const { return m_pBg; }
  engine::ui::Button* getToggle() const { return m_pToggle; }

 protected:
  friend struct engine::Creator;
  CChatLayer() = default;

  int m_nCurGroup = 0;
  int m_nPublicList = CHAT_PUBLIC_CHAT;
  int m_nLegionList = CHAT_LEGION_CHAT;
  int m_nRecordList = CHAT_DEFENSE_RECORD;
  int m_nShowList = CHAT_PUBLIC_CHAT;
  bool m_bInsertingMsg = false;
  bool m_bMoving = false;
  int m_nRevengeId = 0;
  bool m_bMailReadChanged = false;
  int m_nMailOpenIndex = -1;
  int m_nNoticeOpenIndex = -1;
  int m_nRedRemind = 0;
  msg::battle_report_info m_playback_info;

 private:
  bool buildFrame();
  // A group button on the frame, kept under its tag; null when its
  // placement is missing.
  engine::ui::Button* addGroupButton(const char* name, int tag, const char* key, const char* normal,
                                     const char* selected, int z);
  // The group button of `tag` kept by buildFrame, or null.
  engine::ui::Button* groupButton(int tag) const;
  // A separator of key `key` at `at` plus the key's x (left ones, offset
  // to the left) or y (top ones).
  bool addSeparator(const char* key, bool left, const engine::Vec2& at, int z);
  engine::ui::Button* addTopButton(const char* name, const char* key, int z);
  // The plain list node of key "chat_node" under "chat_bg"; null when the
  // key is missing.
  engine::Node* makeListNode(int tag, int z, int userData);
  // The input box and send button of node 2 or 5.
  bool addInput(engine::Node* node, const char* sendName);
  void addListView(engine::Node* node, const char* key, float margin, bool background);
  // A new legion node: the list, replacing a tip under the same tag.
  void replaceTipWithList(CHAT_TYPE_TAG tag);
  engine::Node* listNode(int tag) const;
  // The pop-up menu beside `item` for player `uid`, unless it is the player
  // or uid 0, or a menu is already open.
  void openPopMenu(engine::ui::Widget* item, int mode, int uid, int legionId);
  // "supprot_btn" of a support request (its tag is the request's id): the
  // legion support pop-up beside the button.
  void openSupport(engine::ui::Widget* button);
  void sendPublic(engine::ui::Button* button);
  void sendLegion(engine::ui::Button* button);
  // The send guard on the button's stored moment; stores the new one when
  // it passes (or true without storing when `store` is false).
  bool passGuard(engine::ui::Button* button);
  void schedulePublicUpdate();
  void markTopButton(engine::ui::Button* button, bool show);

  // Saves read flags changed while the panel is open when the app goes to
  // the background (a close may never come).
  void saveReadFlags();

  LayerTouch m_touch;
  SheetUses m_sheets;  // given back when the panel goes (a restart makes a new one)
  engine::EventListenerCustom* m_pBackgroundListener = nullptr;
  engine::Node* m_pBg = nullptr;  // the Scale9Sprite "chat_bg"
  engine::ui::Button* m_pToggle = nullptr;
  engine::ui::Button* m_pTopLeft = nullptr;
  engine::ui::Button* m_pTopRight = nullptr;
  struct GroupButton {
    int tag = 0;
    engine::ui::Button* button = nullptr;
  };
  GroupButton m_groupButtons[4];  // public, legion, battle record, mail
  int m_nListClears = 0;
};
