// What the menu entries and the review page share: collecting links and
// handing them to Halvo through its native-messaging host.
"use strict";

const halvoApi = globalThis.browser ?? globalThis.chrome;
const HALVO_HOST = "com.korvel.halvo";
const HALVO_S_OK = 0;

// Addresses that Halvo can fetch, each once, in their first order.
function halvoCleanUrls(urls) {
  const seen = new Set();
  const out = [];
  for (const raw of urls) {
    const url = String(raw ?? "").trim();
    if (!/^(https?|ftp):\/\//i.test(url) || /[\r\n]/.test(url) || seen.has(url)) continue;
    seen.add(url);
    out.push(url);
  }
  return out;
}

function halvoNotify(message) {
  return halvoApi.notifications.create({
    type: "basic",
    iconUrl: halvoApi.runtime.getURL("icons/halvo-128.png"),
    title: halvoApi.i18n.getMessage("extensionName"),
    message,
  });
}

// Sends the list, one address a line, and tells the user what Halvo took.
// Answers true when Halvo took all of it.
async function halvoSend(urls) {
  const list = halvoCleanUrls(urls);
  if (list.length === 0) {
    await halvoNotify(halvoApi.i18n.getMessage("notifyNoLinks"));
    return false;
  }
  let answer;
  try {
    answer = await halvoApi.runtime.sendNativeMessage(HALVO_HOST, { Add: list.join("\n") });
  } catch (error) {
    await halvoNotify(halvoApi.i18n.getMessage("notifyNoHost", [String(error?.message ?? error)]));
    return false;
  }
  await halvoNotify(halvoAnswerText(answer, list.length));
  return answer?.result === HALVO_S_OK;
}

// What the user is told of the host's answer to a list of sent links: how
// many Halvo took, and why the others were not.
function halvoAnswerText(answer, sent) {
  const taken = Number.isInteger(answer?.taken) ? answer.taken : 0;
  const notTaken = Number.isInteger(answer?.notTaken) ? answer.notTaken : sent - taken;
  if (answer?.result === HALVO_S_OK) return halvoApi.i18n.getMessage("notifyTaken", [String(taken || sent)]);
  if (answer?.busy) return halvoApi.i18n.getMessage("notifyBusy", [String(notTaken)]);
  if (taken > 0) return halvoApi.i18n.getMessage("notifyPartly", [String(taken), String(notTaken)]);
  return halvoApi.i18n.getMessage("notifyRefused");
}

// The functions below run inside the page (scripting.executeScript), so each
// stands alone.

// Every link of the document.
function halvoPageLinks() {
  return Array.from(document.querySelectorAll("a[href], area[href]"), (a) => a.href);
}

// The links inside the selection (a link that holds the selection counts),
// then addresses written as text in it; null when nothing is selected.
function halvoSelectionLinks() {
  const selection = document.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const links = [];
  for (let i = 0; i < selection.rangeCount; i++) {
    const range = selection.getRangeAt(i);
    let root = range.commonAncestorContainer;
    if (root.nodeType !== Node.ELEMENT_NODE) root = root.parentElement;
    if (!root) continue;
    const around = root.closest("a[href], area[href]");
    if (around) links.push(around.href);
    for (const a of root.querySelectorAll("a[href], area[href]")) {
      if (range.intersectsNode(a)) links.push(a.href);
    }
  }
  for (const match of selection.toString().matchAll(/\b(?:https?|ftp):\/\/[^\s"'<>]+/gi)) {
    links.push(match[0]);
  }
  return links;
}
