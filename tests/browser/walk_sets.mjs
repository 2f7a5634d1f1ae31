// Walks stamped help sets in headless Chromium as a reader would: from the first page it
// clicks the next button up to the last page, then the previous button back to the first,
// and checks on every page that the table is in the first screen, that both button images
// load, and that each click lands on the page the reading order names. Where the next entry
// is a link out of the set or a missing page, it checks the button's link and goes on from
// the following page.
//   node walk_sets.mjs SETS.json CHROMIUM
// SETS.json is what sets.py prints. Ends with "N passed, N failed" (one per set).
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL, fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const [setsFile, chromium] = process.argv.slice(2);
const sets = JSON.parse(fs.readFileSync(setsFile, "utf8"));

// What a page shows of its navigation table: where it is, its buttons and their images.
async function look(page) {
  return page.evaluate(() => {
    const table = document.querySelector('table[cellpadding="0"][cellspacing="0"][border="0"]');
    const button = (image) => {
      const img = [...document.images].find((i) => i.getAttribute("src").endsWith(image));
      if (!img) return null;
      const link = img.closest("a");
      return {
        loaded: img.complete && img.naturalWidth > 0,
        href: link ? link.getAttribute("href") : null,
      };
    };
    return {
      top: table ? table.getBoundingClientRect().top : null,
      height: window.innerHeight,
      next: button("573.png"),
      prev: button("574.png"),
    };
  });
}

// The file a page's address names; the address itself when it names none.
function fileOf(url) {
  if (!url.startsWith("file:")) return url;
  return path.normalize(fileURLToPath(url.split("#")[0].split("?")[0]));
}

// Goes through `entries` in their order, pressing the button `which` ("next" or "prev");
// returns the faults found.
async function walk(page, entries, which) {
  const faults = [];
  const pages = entries.map((e, i) => ({ ...e, i })).filter((e) => e.file);
  let at = 0;
  await page.goto(pathToFileURL(pages[0].file).href);
  for (;;) {
    const here = pages[at];
    const seen = await look(page);
    const name = path.basename(here.file);
    if (seen.top === null || seen.top < 0 || seen.top >= seen.height) {
      faults.push(`${name}: the table is not in the first screen (top ${seen.top})`);
    }
    for (const b of [seen.next, seen.prev]) {
      if (b && !b.loaded) faults.push(`${name}: a button image does not load`);
    }
    if (at === pages.length - 1) break;
    const following = entries[here.i + 1];
    const button = seen[which];
    if (!button) {
      faults.push(`${name}: no ${which} button`);
      break;
    }
    if (following.file) {
      await Promise.all([
        page.waitForNavigation(),
        page.click(`img[src$="${which === "next" ? "573" : "574"}.png"]`),
      ]);
      const landed = fileOf(page.url());
      if (landed !== path.normalize(following.file)) {
        faults.push(`${name}: ${which} leads to ${landed}, not ${following.file}`);
        break;
      }
    } else {
      // A link out of the set is written as the contents have it; a missing page has a
      // button all the same.
      const written = (following.href || "").replaceAll("&amp;", "&");
      const scheme = /^[A-Za-z][A-Za-z0-9+.-]+:/.test(written);
      if (!button.href || (scheme && button.href !== written)) {
        faults.push(`${name}: ${which} links to ${button.href}, not ${following.href}`);
      }
      await page.goto(pathToFileURL(pages[at + 1].file).href);
    }
    at += 1;
  }
  return faults;
}

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
});
let passed = 0;
let failed = 0;
try {
  const page = await browser.newPage();
  for (const set of sets) {
    const faults = [
      ...(await walk(page, set.order, "next")),
      ...(await walk(page, [...set.order].reverse(), "prev")),
    ];
    const steps = set.order.filter((e) => e.file).length;
    if (faults.length === 0) {
      passed += 1;
      console.log(`pass ${set.name}: ${steps} pages forward and back`);
    } else {
      failed += 1;
      console.log(`FAIL ${set.name}`);
      for (const f of faults) console.log(`  ${f}`);
    }
  }
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
