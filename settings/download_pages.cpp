/*
 * Describes five settings pages as tables and hands each to its page class. An entry joins a
 * control to one member of the settings group: the second place takes a number, the third a text,
 * hence the nullptr before text members. CGroupPage copies the field definitions but keeps only a
 * view of the table, so the tables must outlive the pages. Table order is layout order, because
 * SameRow and Indented refer to the field before.
 */
#include "settings/download_pages.h"

#include "settings/field_shorthands.h"

namespace {

using namespace fielddefs;

// ---- Download (107)
using G = GeneralSettings;
// TryCount sits on AutoRestart's row and accepts 0, which means no limit. A BlockSize of 31 is
// refused and the page keeps its former value. The upper bound 1 << 30 still fits the int member.
const FieldBinding<G> kGeneral[] = {
    {Check(1019), &G::AutoStart},
    {Check(1010), &G::AutoRestart},
    {Ranged(Number(1011, 0, U(1011), FieldPlace::SameRow), 0, 999), &G::TryCount},
    {Number(1001, L(1001), U(1001), FieldPlace::Indented), &G::TryDelay},
    {Check(1079), &G::NoOverWrite},
    {Check(1033), &G::SetTime},
    {Check(1034), &G::HideFiles},
    {Check(1012), &G::DeleteAfterDownload},
    {Ranged(Number(1078, L(1078), 0), G::kMinBlockSize, G::kMaxBlockSize, true), &G::BlockSize},
    {Ranged(Number(1080, L(1080), 0), 1, G::kMaxConnections, true), &G::Connections},
    {Ranged(Number(1081, L(1081), 0), G::kMinMinPieceSize, 1 << 30, true), &G::MinPieceSize},
};

// ---- Proxy (144): HTTP proxy on the left, FTP proxy on the right, rollback below.
using P = ProxySettings;
// Position is the stored value: 1021 gives 0, 1022 gives 1. The field definition keeps a span of
// this array, so it needs static storage.
constexpr unsigned kFtpProxyTypes[] = {1021, 1022};
// Control numbers are reused between pages: 1033 is UseHttpProxy here but SetTime on the General
// page.
const FieldBinding<P> kProxy[] = {
    {In(Check(1033), 0, 1), &P::UseHttpProxy},
    {In(Text(1032, 0, FieldKind::Text, FieldPlace::Indented), 0, 1), nullptr, &P::HttpProxyAddress},
    {In(Text(1090, L(1090)), 0, 1), nullptr, &P::HttpUserName},
    {In(Text(1091, L(1091), FieldKind::Masked), 0, 1), nullptr, &P::HttpPassword},
    {In(Check(1017), 0, 1), &P::ForceReload},
    {In(Check(1034), 0, 2), &P::UseFtpProxy},
    {In(Text(1031, 0, FieldKind::Text, FieldPlace::Indented), 0, 2), nullptr, &P::FtpProxyAddress},
    {In(Text(1092, L(1092)), 0, 2), nullptr, &P::FtpUserName},
    {In(Text(1093, L(1093), FieldKind::Masked), 0, 2), nullptr, &P::FtpPassword},
    {Options(3001, kFtpProxyTypes, 2), &P::FtpProxyType},
    {Ranged(Number(1011, L(1011), U(1011)), 0, 10000), &P::Rollback},
    {Check(1013), &P::SmartRollback},
    {Text(1035, L(1035)), nullptr, &P::ProxyError},
};

// ---- FTP (148)
using F = FtpSettings;
// AnonymousPassword has no field here, yet survives editing, since Fill and Store copy the whole
// record. Fields of group 3001 stay adjacent because a group box surrounds consecutive fields.
const FieldBinding<F> kFtp[] = {
    {Ranged(Number(1037, L(1037), U(1037)), 10, 10000), &F::FtpTimeOut},
    {Check(1043), &F::AsciiMode},
    {Check(1034), &F::PasvMode},
    {Check(1033), &F::NotSendQuit},
    {In(Check(1014), 3001), &F::IncludeSubdirs},
    {In(Check(1016), 3001), &F::CreateDirs},
};

// ---- HTTP (175)
using H = HttpSettings;
// Seven buttons give the values 0 to 6; the last, 1099, selects UserAgentStr.
constexpr unsigned kUserAgents[] = {1087, 1088, 1095, 1096, 1097, 1098, 1099};
const FieldBinding<H> kHttp[] = {
    {Ranged(Number(1093, L(1093), U(1093)), 30, 1800), &H::HttpTimeout},
    {Options(3001, kUserAgents), &H::UserAgent},
    // Beside the last option button, which chooses it.
    {In(Text(1094, 0, FieldKind::Text, FieldPlace::SameRow), 3001), nullptr, &H::UserAgentStr},
    // Certificates trusted for HTTPS besides the system's.
    {In(Text(1110, L(1110)), 3002), nullptr, &H::CaFile},
    {In(Text(1111, L(1111)), 3002), nullptr, &H::CaFolder},
    {Check(1115), &H::VerifyDigest},
    {Check(1120), &H::KeepAlive},
};

// ---- URL (147)
using Ur = UrlSettings;
// Hidden fields keep their entries and bindings, so their values still pass through the page.
const FieldBinding<Ur> kUrl[] = {
    {Hidden(Text(1000, 1103)), nullptr, &Ur::Url},
    {Hidden(Text(1085, 1105)), nullptr, &Ur::Info},
    {Text(1004, L(1004)), nullptr, &Ur::StoreIn},
    {Hidden(Text(1112, 1104)), nullptr, &Ur::SaveAs},
    {Hidden(Text(1114, 1106)), nullptr, &Ur::Checksum},
    {Check(1088), &Ur::Login},
    {Text(1001, L(1001), FieldKind::Text, FieldPlace::Indented), nullptr, &Ur::UserName},
    {Text(1002, L(1002), FieldKind::Masked, FieldPlace::Indented), nullptr, &Ur::Password},
    {Check(1113), &Ur::Advanced},
};

}  // namespace

COptionsGeneral::COptionsGeneral() : CGroupPage(res::kGeneralPage, kGeneral) {}
COptionsProxy::COptionsProxy() : CGroupPage(res::kProxyPage, kProxy) {}
COptionsFTP::COptionsFTP() : CGroupPage(res::kFtpPage, kFtp) {}
COptionsHttp::COptionsHttp() : CGroupPage(res::kHttpPage, kHttp) {}

COptionsURL::COptionsURL() : COptionsURL(false) {}

COptionsURL::COptionsURL(bool showAddress) : CGroupPage(res::kUrlPage, kUrl) {
    // The qualified call is needed: this class's own Fields() returns shown_, which is being
    // filled here. Hidden fields are copied too, not dropped, because GetFieldText and
    // SetFieldText use the same index into the bindings.
    for (FieldDef s : CGroupPage::Fields()) {
        if (showAddress) s.hidden = false;
        shown_.push_back(s);
    }
}

std::span<const FieldDef> COptionsURL::Fields() const { return shown_; }
