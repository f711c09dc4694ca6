// Whole-program tests of the modem and diskette programs: a sample
// installation whose list directory the test writes (prepared lists made
// by filling the order fields of their headers), stand-ins for the
// programs they chain to, and readers for what they wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "services/listdir.h"
#include "services/startup.h"
#include "titles/entries.h"
#include "tools/sample_install_testing.h"

namespace fs = std::filesystem;

// A list the test puts into the directory: TestList(1001).with_po("X").
struct TestList {
  int number = 0;                                   // list number
  std::vector<std::pair<std::string, int>> titles;  // item number, quantity
  std::vector<std::string> hands;                   // titles added by hand
  char status = 'o';                                // order status
  char xmit = '*';                                  // transmit mark
  char copy = ' ';                                  // copy/export mark
  std::string po = "PO-1";
  std::string customer = "12-34567-890";
  std::string bill_name = "Town Library";
  std::string catalog;                              // "" = the current one

  explicit TestList(int n) : number(n) {}
  TestList& with_titles(std::vector<std::pair<std::string, int>> v) { titles = std::move(v); return *this; }
  TestList& with_hands(std::vector<std::string> v) { hands = std::move(v); return *this; }
  TestList& with_status(char c) { status = c; return *this; }
  TestList& with_xmit(char c) { xmit = c; return *this; }
  TestList& with_copy(char c) { copy = c; return *this; }
  TestList& with_po(std::string v) { po = std::move(v); return *this; }
  TestList& with_customer(std::string v) { customer = std::move(v); return *this; }
  TestList& with_bill_name(std::string v) { bill_name = std::move(v); return *this; }
  TestList& with_catalog(std::string v) { catalog = std::move(v); return *this; }
};

class TransmitInstall : public SampleInstallTest {
 protected:
  void SetUp() override {
    SampleInstallTest::SetUp();
    if (HasFatalFailure()) return;
    std::string ver = slurp(qob_ / "FIXED" / "QOBVER.DAT");
    cat_catalog_id_from(ver.data(), static_cast<int>(ver.size()), cat_catalog_id);
  }

  static void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
  }
  template <class T>
  static std::string bytes_of(const T* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n * sizeof(T));
  }
  static void put(char* at, const std::string& text) { std::memcpy(at, text.data(), text.size()); }

  // The header of a test list (also written into its list file).
  static ListHeader header_of(const TestList& t) {
    ListHeader h;
    lst_init_header(&h);
    char num[8];
    std::snprintf(num, sizeof num, "%04d", t.number);
    put(h.dir.list_number, num);
    put(h.dir.name, "LIST " + std::string(num));
    if (!t.catalog.empty()) put(h.dir.catalog_id, t.catalog);
    h.dir.order_status = t.status;
    h.dir.xmit_mark = t.xmit;
    h.dir.copy_mark = t.copy;
    h.dir.title_type = '1';
    put(h.dir.po_number, t.po);
    put(h.customer.customer, t.customer);
    put(h.customer.bill_name, t.bill_name);
    put(h.customer.bill_city, "Springfield");
    put(h.customer.bill_state, "IL");
    put(h.customer.bill_zip, "62701");
    put(h.customer.contact, "Ann Reader");
    put(h.customer.phone_business, "555-0100");
    return h;
  }

  static std::string entries_of(const TestList& t) {
    std::string out;
    for (const auto& [item, qty] : t.titles) {
      ListEntry e{};
      e.title_number = 1;
      e.author_key = e.dewey_key = e.publisher_key = -1;
      e.quantity = static_cast<int16_t>(qty);
      std::memcpy(e.item_number, item.data(), std::min<size_t>(item.size(), 6));
      out += bytes_of(&e, 1);
    }
    return out;
  }
  static std::string hands_of(const TestList& t) {
    std::string out;
    for (const std::string& title : t.hands) {
      HandEntry he;
      std::memset(&he, ' ', sizeof he);
      he.quantity = 2;
      he.priority = he.mark = 0;
      he.price = 1000;
      std::memcpy(he.title, title.data(), std::min<size_t>(title.size(), 50));
      out += bytes_of(&he, 1);
    }
    return out;
  }

  // The directory of an installation with these lists and their files;
  // record 0 holds the highest list number.
  void make_lists(const std::vector<TestList>& lists, const fs::path& qob, int last = 0) {
    ListHeader master;
    lst_init_header(&master);
    for (const TestList& t : lists) last = std::max(last, t.number);
    char num[8];
    std::snprintf(num, sizeof num, "%04d", last == 0 ? 1000 : last);
    put(master.dir.list_number, num);
    std::string dir = bytes_of(&master, 1);
    for (const TestList& t : lists) {
      ListHeader h = header_of(t);
      dir += bytes_of(&h, 1);
      spit(list_file(qob, t.number, "LST"), bytes_of(&h, 1) + entries_of(t));
      if (!t.hands.empty()) spit(list_file(qob, t.number, "ODO"), hands_of(t));
    }
    spit(qob / "FILES" / "QOBHEAD.DAT", dir);
  }
  void make_lists(const std::vector<TestList>& lists) { make_lists(lists, qob_); }

  static fs::path list_file(const fs::path& qob, int number, const char* ext) {
    return qob / "LISTS" / (std::to_string(number) + "." + ext);
  }
  fs::path list_file(int number, const char* ext) const { return list_file(qob_, number, ext); }

  static std::vector<ListHeader> directory(const fs::path& qob) {
    std::string b = slurp(qob / "FILES" / "QOBHEAD.DAT");
    std::vector<ListHeader> out(b.size() / sizeof(ListHeader));
    std::memcpy(out.data(), b.data(), out.size() * sizeof(ListHeader));
    return out;  // [0] is the master record
  }
  std::vector<ListHeader> directory() const { return directory(qob_); }
  static ListHeader file_header(const fs::path& p) {
    std::string b = slurp(p);
    ListHeader h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(&h, b.data(), std::min(b.size(), sizeof h));
    return h;
  }
  static std::string text(const char* p, size_t n) { return std::string(p, n); }

  // A stand-in for a program the run chains to: it records its command
  // line in log.txt.
  void stand_in(const std::string& program) {
    fs::path p = qob_ / "FIXED" / program;
    spit(p, "#!/bin/sh\necho \"" + program + " $*\" >> " + (root_ / "log.txt").string() + "\n");
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string log() const { return slurp(root_ / "log.txt"); }
};
