#pragma once
// Checks generated message descriptors against a field list written as
// "1 err_no required int32, 2 err_msg optional string": number, name, label
// and type, in declaration order. A message type is named without the package
// ("pve_mission_list_reply.mission_info" for a nested one). The words "head"
// and "reply" stand for the request head (1 uid, 2 session) and the reply
// field (1 reply msg_reply).

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace schemaaudit {

struct MessageRecord {
  const char* name;    // "build_info", "get_elite_base_list_reply.elite_info"
  const char* fields;  // the field list in the notation above
};

struct FieldRecord {
  int number = 0;
  std::string name;
  std::string label;
  std::string type;
};

inline std::vector<FieldRecord> ParseFields(const std::string& text) {
  std::vector<FieldRecord> out;
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::stringstream words(item);
    std::string first;
    words >> first;
    if (first == "head") {
      out.push_back({1, "uid", "required", "int32"});
      out.push_back({2, "session", "required", "string"});
    } else if (first == "reply") {
      out.push_back({1, "reply", "required", "msg_reply"});
    } else {
      FieldRecord f;
      f.number = std::stoi(first);
      words >> f.name >> f.label >> f.type;
      out.push_back(f);
    }
  }
  return out;
}

inline std::string LabelWord(const google::protobuf::FieldDescriptor* f) {
  switch (f->label()) {
    case google::protobuf::FieldDescriptor::LABEL_REQUIRED:
      return "required";
    case google::protobuf::FieldDescriptor::LABEL_OPTIONAL:
      return "optional";
    case google::protobuf::FieldDescriptor::LABEL_REPEATED:
      return "repeated";
  }
  return "?";
}

inline std::string TypeWord(const google::protobuf::FieldDescriptor* f) {
  using FD = google::protobuf::FieldDescriptor;
  switch (f->type()) {
    case FD::TYPE_INT32:
      return "int32";
    case FD::TYPE_STRING:
      return "string";
    case FD::TYPE_FLOAT:
      return "float";
    case FD::TYPE_MESSAGE: {
      std::string full = f->message_type()->full_name();
      const std::string pkg = f->file()->package() + ".";
      return full.compare(0, pkg.size(), pkg) == 0 ? full.substr(pkg.size()) : full;
    }
    default:
      return std::string("unexpected:") + f->type_name();
  }
}

// Finds `msg.<name>` in the generated pool; null when it is not there.
inline const google::protobuf::Descriptor* FindMessage(const std::string& name) {
  return google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName("msg." + name);
}

// The message exists, has exactly the listed fields in that order, and none
// of them carries a default value, a packed encoding or a oneof.
inline ::testing::AssertionResult MatchesRecord(const MessageRecord& record) {
  const google::protobuf::Descriptor* d = FindMessage(record.name);
  if (d == nullptr) return ::testing::AssertionFailure() << record.name << " is missing";
  const std::vector<FieldRecord> want = ParseFields(record.fields);
  if (d->field_count() != static_cast<int>(want.size())) {
    return ::testing::AssertionFailure()
           << record.name << " has " << d->field_count() << " fields, expected " << want.size();
  }
  for (int i = 0; i < d->field_count(); ++i) {
    const google::protobuf::FieldDescriptor* f = d->field(i);
    const FieldRecord& w = want[static_cast<size_t>(i)];
    if (f->number() != w.number || f->name() != w.name || LabelWord(f) != w.label ||
        TypeWord(f) != w.type) {
      return ::testing::AssertionFailure()
             << record.name << " field #" << i << " is " << f->number() << " " << f->name() << " "
             << LabelWord(f) << " " << TypeWord(f) << ", expected " << w.number << " " << w.name
             << " " << w.label << " " << w.type;
    }
    if (f->has_default_value() || f->options().has_packed() || f->is_packed() ||
        f->containing_oneof() != nullptr) {
      return ::testing::AssertionFailure()
             << record.name << "." << f->name() << " carries a default, packing or oneof";
    }
  }
  if (d->enum_type_count() != 0 || d->extension_count() != 0 || d->oneof_decl_count() != 0) {
    return ::testing::AssertionFailure() << record.name << " declares an enum, extension or oneof";
  }
  for (int i = 0; i < d->nested_type_count(); ++i) {
    if (d->nested_type(i)->nested_type_count() != 0) {
      return ::testing::AssertionFailure() << record.name << " nests two levels deep";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace schemaaudit
