#pragma once
// The chat panel. So far only its lookup, which creates the panel when there
// is none: the session restart keeps the panel (and its messages) across the
// rebuild of the home base. Main thread only.

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

class CChatLayer : public engine::Layer {
 public:
  static constexpr int kTag = 1012;
  static constexpr int kZOrder = 1003;

  static CChatLayer* create();
  bool init() override;
  // The running scene's child with the tag 1012; when there is none, creates
  // the panel (its initialisation adds it to the running scene) and returns
  // it. Null only when no scene runs.
  static CChatLayer* getChatLayer();
  // The running scene's chat panel when one exists; never creates one.
  static CChatLayer* findChatLayer();

  // What the global receiver tells the panel. The panel's lists are drawn
  // from the player model, which the receiver has already updated; so far
  // the panel draws no list, and only the taken attachment changes the model.
  // After an accepted revenge attack: marks the remembered report revenged
  // (none is remembered yet).
  virtual void revenReply() {}
  virtual void showOffLineMsg(const msg::offline_msg_reply&) {}
  virtual void insertMsg(const msg::msg_info&) {}
  virtual void showOffLineMail() {}
  virtual void insertMail(const msg::mail_info&) {}
  virtual void showOffLineBattleReport() {}
  virtual void insertBattleRecord(const msg::battle_report_info&) {}
  // The player joined a legion: the legion chat list is built anew.
  virtual void agreeLegionInvite() {}
  // The answered join application or invitation leaves its list.
  virtual void removeLegionChatItem(int msgId) { (void)msgId; }
  virtual void removeLegionInviteItem(int msgId) { (void)msgId; }
  // The attachment of mail `mailId` was taken: the mail leaves the model.
  virtual void getMailItemReply(int mailId);
  // Empties the panel's message lists (a new login refills them); counted,
  // as no list is drawn yet.
  virtual void clearListViewItems() { ++m_nListClears; }
  int getListClearCount() const { return m_nListClears; }

  // ---- battle replays -----------------------------------------------------------
  // Report `reportId` of the defence (list 0) or attack (list 1) records:
  // when one of its players is known (uid above 0) the panel keeps a copy
  // and the loading transition leads to startPlayback; otherwise nothing.
  void battlePlayBack(int reportId, int list);
  // The home base goes and the replay of the kept report opens in its place.
  void startPlayback();

  // ---- legion support requests ----------------------------------------------
  // The panel's button handler, for now only "supprot_btn" of a support
  // request line (its tag is the request's message id): the stored legion
  // message of that id opens the support pop-up beside the button, below it
  // in the upper half of the view, else above it. Nothing for an unknown
  // id, or while a support pop-up is open.
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

 protected:
  CChatLayer() = default;

 private:
  int m_nListClears = 0;
  msg::battle_report_info m_playbackReport;
};
