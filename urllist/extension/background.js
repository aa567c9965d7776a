// The three context-menu entries. Chromium runs this file as the extension's
// service worker; Firefox loads halvo.js before it as a background script.
"use strict";

if (typeof importScripts === "function") importScripts("halvo.js");

const HALVO_MENU = [
  // Links and images.
  { id: "halvo-link", message: "menuLink", contexts: ["link", "image"] },
  // The page, a selection or a link.
  { id: "halvo-all", message: "menuAll", contexts: ["page", "selection", "link"] },
  { id: "halvo-list", message: "menuList", contexts: ["page", "selection", "link"] },
];

// Both browsers answer removeAll with a promise (Firefox's namespace takes no callbacks).
async function halvoCreateMenus() {
  await halvoApi.contextMenus.removeAll();
  for (const entry of HALVO_MENU) {
    halvoApi.contextMenus.create({
      id: entry.id,
      title: halvoApi.i18n.getMessage(entry.message),
      contexts: entry.contexts,
    });
  }
}

halvoApi.runtime.onInstalled.addListener(halvoCreateMenus);
halvoApi.runtime.onStartup.addListener(halvoCreateMenus);

// Runs func in the frame that was clicked and answers its result.
async function halvoInFrame(tab, info, func) {
  const [first] = await halvoApi.scripting.executeScript({
    target: { tabId: tab.id, frameIds: [info.frameId ?? 0] },
    func,
  });
  return first?.result;
}

async function halvoOpenReview(urls) {
  const url = halvoApi.runtime.getURL("review.html") + "#" + encodeURIComponent(urls.join("\n"));
  await halvoApi.windows.create({ url, type: "popup", width: 640, height: 480 });
}

async function halvoMenuClicked(info, tab) {
  switch (info.menuItemId) {
    case "halvo-link":
      // The link under the pointer, else the image.
      return halvoSend([info.linkUrl ?? info.srcUrl]);
    case "halvo-all":
      return halvoSend(await halvoInFrame(tab, info, halvoPageLinks));
    case "halvo-list": {
      const selected = await halvoInFrame(tab, info, halvoSelectionLinks);
      const links = halvoCleanUrls(selected ?? []);
      if (links.length > 0) return halvoSend(links);
      // Nothing (with a link) selected: let the user pick from the page's links.
      return halvoOpenReview(halvoCleanUrls(await halvoInFrame(tab, info, halvoPageLinks)));
    }
  }
  return false;
}

halvoApi.contextMenus.onClicked.addListener((info, tab) => {
  halvoMenuClicked(info, tab).catch((error) => {
    // A page the extension may not read (the browser's own pages, the web store).
    halvoNotify(halvoApi.i18n.getMessage("notifyNoPage", [String(error?.message ?? error)]));
  });
});
