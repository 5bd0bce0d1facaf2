#!/usr/bin/env node
// Lighthouse's mobile audit of the web build (build-web/ or $KOBI_WEB_DIR), served by
// scripts/web/serve.js on 127.0.0.1 and opened in Debian's chromium:
//   node scripts/web/lighthouse.js [RUNS] [--json FILE]
// Prints each run's category scores, the blocking time and the audits that fell short.
'use strict';
const fs = require('fs');
const path = require('path');
const { launchChromium } = require('./chromium');
const { serveFolder } = require('./serve');

const WEB_DIR = process.env.KOBI_WEB_DIR || path.join(__dirname, '..', '..', 'build-web');

async function audit(url) {
  const { default: lighthouse } = await import('lighthouse');
  const chromium = await launchChromium({ width: 412, height: 823,
    extraFlags: ['--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0'] });
  try {
    // Lighthouse speaks to the browser over its own connection, on the port chromium chose.
    const port = Number(fs.readFileSync(path.join(chromium.profile, 'DevToolsActivePort'), 'utf8').split('\n')[0]);
    const result = await lighthouse(url, { port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] });
    return result.lhr;
  } finally {
    await chromium.close();
  }
}

(async () => {
  const args = process.argv.slice(2);
  const json = args.indexOf('--json');
  const out = json >= 0 ? args.splice(json, 2)[1] : '';
  const runs = Number(args[0] || 1);
  const server = await serveFolder(WEB_DIR);
  const reports = [];
  try {
    for (let i = 0; i < runs; ++i) {
      const lhr = await audit(`${server.url}index.html`);
      reports.push(lhr);
      const score = (c) => Math.round(100 * (lhr.categories[c].score || 0));
      const ms = (a) => Math.round(lhr.audits[a].numericValue || 0);
      console.log(`run ${i + 1}: performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
                  `best practices ${score('best-practices')}, SEO ${score('seo')}; blocking ${ms('total-blocking-time')} ms, ` +
                  `interactive ${ms('interactive')} ms, largest paint ${ms('largest-contentful-paint')} ms`);
      for (const [id, c] of Object.entries(lhr.categories)) {
        for (const ref of c.auditRefs) {
          const a = lhr.audits[ref.id];
          if (ref.weight > 0 && a.score !== null && a.score < 0.9) console.log(`  ${id}: ${ref.id} (${a.displayValue || a.score})`);
        }
      }
    }
  } finally {
    await server.close();
  }
  if (out) fs.writeFileSync(out, JSON.stringify(reports, null, 1));
})().catch((e) => { console.error(e); process.exit(1); });
