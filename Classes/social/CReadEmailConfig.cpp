#include "social/CReadEmailConfig.h"

#include "data/IPublicData.h"

CReadEmailConfig* CReadEmailConfig::getInstance() {
  static CReadEmailConfig* instance = new CReadEmailConfig();
  return instance;
}

void CReadEmailConfig::initData() {
  std::set<int> kept;
  for (const auto& mail : IPublicData::m_mail_list)
    if (m_read.count(mail.id())) kept.insert(mail.id());
  for (const auto& mail : IPublicData::m_legion_notice_list)
    if (m_read.count(mail.id())) kept.insert(mail.id());
  m_read.swap(kept);
}
