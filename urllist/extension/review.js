// The review page of "List for Halvo": the list arrives in the address's
// fragment, the user edits it and sends it.
"use strict";

const listBox = document.getElementById("list");
const countText = document.getElementById("count");
const sendButton = document.getElementById("send");

for (const element of document.querySelectorAll("[data-message]")) {
  element.textContent = halvoApi.i18n.getMessage(element.dataset.message);
}

function reviewLines() {
  return listBox.value.split(/\r?\n/).map((line) => line.trim()).filter((line) => line !== "");
}

function showCount() {
  const count = halvoCleanUrls(reviewLines()).length;
  countText.textContent = halvoApi.i18n.getMessage("reviewCount", [String(count)]);
  sendButton.disabled = count === 0;
}

try {
  listBox.value = decodeURIComponent(location.hash.slice(1));
} catch {
  listBox.value = "";  // a fragment that is not ours
}
listBox.addEventListener("input", showCount);
showCount();
listBox.focus();

sendButton.addEventListener("click", async () => {
  sendButton.disabled = true;
  if (await halvoSend(reviewLines())) {
    countText.textContent = halvoApi.i18n.getMessage("reviewSent");
    window.close();
  } else {
    showCount();
  }
});
document.getElementById("cancel").addEventListener("click", () => window.close());
listBox.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && event.ctrlKey && !sendButton.disabled) {
    event.preventDefault();
    sendButton.click();
  }
});
document.addEventListener("keydown", (event) => {
  if (event.key === "Escape") window.close();
});
