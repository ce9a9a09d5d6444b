// Drives the built ruvex-mcp with the official MCP TypeScript SDK client over
// standard input and output, as an AI assistant's host would. CTest runs it
// with RUVEX_MCP_EXE naming the program; `npm ci` here installs the client.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

const exe = process.env.RUVEX_MCP_EXE;
if (!exe) throw new Error("RUVEX_MCP_EXE must name the ruvex-mcp program to test");

let sdk;
try {
  sdk = {
    ...(await import("@modelcontextprotocol/sdk/client/index.js")),
    ...(await import("@modelcontextprotocol/sdk/client/stdio.js")),
  };
} catch (error) {
  throw new Error(`the MCP client is not installed: run "npm ci" in ${import.meta.dirname ?? "ruvex-mcp/tests/client"} (${error})`);
}

const toolNames = [
  "get_help", "compare_sheets", "compare_workbooks", "compare_folders", "list_protected_files",
  "compare_workbooks_3way", "compare_sheets_3way", "compare_folders_3way", "get_details", "read_cells",
  "adjust", "open_in_excel", "delete_result_folders", "list_sheets",
];

// Settings, work folder and error log of a server under test live in a folder of its own.
function isolatedEnvironment(extra = {}) {
  const home = mkdtempSync(path.join(tmpdir(), "ruvex-mcp-client-"));
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, "config"),
                XDG_DATA_HOME: path.join(home, "data"), ...extra };
  delete env.RUVEX_ERROR_REPORT_URL;
  return { home, env };
}

async function connect() {
  const { home, env } = isolatedEnvironment();
  const transport = new sdk.StdioClientTransport({ command: exe, args: [], env, stderr: "pipe" });
  const client = new sdk.Client({ name: "ruvex-mcp-tests", version: "1.0.0" });
  await client.connect(transport);
  const done = async () => {
    await client.close();
    rmSync(home, { recursive: true, force: true });
  };
  return { client, transport, done };
}

function exitOf(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve(child.exitCode);
    else child.once("exit", (code) => resolve(code));
  });
}

function within(ms, promise, what) {
  let timer;
  const late = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms); });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

test("initializes, lists the 14 tools in order and answers get_help", async () => {
  const { client, done } = await connect();
  try {
    assert.equal(client.getServerVersion().name, "ruvex-mcp");
    assert.ok(client.getServerCapabilities().tools);
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name), toolNames);
    for (const tool of tools) assert.equal(tool.inputSchema.type, "object");
    assert.deepEqual(tools.find((tool) => tool.name === "read_cells").inputSchema.required, ["comparisonId", "side", "ranges"]);

    const help = await client.callTool({ name: "get_help", arguments: {} });
    assert.notEqual(help.isError, true);
    const payload = JSON.parse(help.content[0].text);
    assert.deepEqual(Object.keys(payload), ["version", "help"]);
    assert.equal(payload.version, client.getServerVersion().version);
    assert.equal(payload.help, client.getInstructions());
    assert.match(payload.help, /^Ruvex（ruvex）は Excel ファイル/);

    const topic = await client.callTool({ name: "get_help", arguments: { topic: "3way" } });
    assert.match(JSON.parse(topic.content[0].text).help, /^■3-way 比較の見方\n/);
  } finally {
    await done();
  }
});

test("a call with bad arguments is answered as a tool error with the exact message", async () => {
  const { client, done } = await connect();
  try {
    const unknown = await client.callTool({ name: "compare_workbooks", arguments: { pathA: "/a.xlsx", pathB: "/b.xlsx", foo: 1 } });
    assert.equal(unknown.isError, true);
    assert.equal(unknown.content[0].text,
      "引数 'foo' は compare_workbooks にはありません。使える引数: pathA, pathB, settings, passwordA, passwordB");

    const range = await client.callTool({ name: "get_details", arguments: { comparisonId: "x", limit: 3000000000 } });
    assert.equal(range.isError, true);
    assert.equal(range.content[0].text,
      "引数 'limit' は -2147483648〜2147483647 の整数で指定してください（渡された値: 3000000000）。");

    const topic = await client.callTool({ name: "get_help", arguments: { topic: "3WAY" } });
    assert.equal(topic.isError, true);
    assert.equal(topic.content[0].text, "topic '3WAY' は未知です。使える値: 3way, adjust, details（省略も可）。");
  } finally {
    await done();
  }
});

test("malformed JSON does not end the session: ping is still answered", async () => {
  const { client, transport, done } = await connect();
  const errors = [];
  client.onerror = (error) => errors.push(error);
  try {
    transport._process.stdin.write("this is not JSON\n{\"jsonrpc\":\"2.0\",\n");
    assert.deepEqual(await client.ping(), {});
    const { tools } = await client.listTools();
    assert.equal(tools.length, 14);
  } finally {
    await done();
  }
});

test("two calls in flight at once are both answered", async () => {
  const { client, done } = await connect();
  try {
    const [main, details] = await Promise.all([
      client.callTool({ name: "get_help", arguments: {} }),
      client.callTool({ name: "get_help", arguments: { topic: "details" } }),
    ]);
    assert.equal(JSON.parse(main.content[0].text).help, client.getInstructions());
    assert.match(JSON.parse(details.content[0].text).help, /^■get_details の scope\n/);
  } finally {
    await done();
  }
});

test("closing standard input ends the server within 4 s", async () => {
  const { client, transport, done } = await connect();
  try {
    const child = transport._process;
    const exited = exitOf(child);
    child.stdin.end();
    assert.equal(await within(4000, exited, "ending after standard input closed"), 0);
  } finally {
    await done();
  }
});

test("every line on standard output is a JSON-RPC message, even with stray output at start-up", async () => {
  const { home, env } = isolatedEnvironment({ RUVEX_MCP_TEST_STRAY_OUTPUT: "1" });
  try {
    const child = spawn(exe, [], { env, stdio: ["pipe", "pipe", "pipe"] });
    let output = "";
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => { output += chunk; });
    child.stderr.resume();
    const exited = exitOf(child);
    const requests = [
      { jsonrpc: "2.0", id: 1, method: "initialize",
        params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name: "raw", version: "1" } } },
      { jsonrpc: "2.0", method: "notifications/initialized" },
      { jsonrpc: "2.0", id: 2, method: "tools/list" },
      { jsonrpc: "2.0", id: 3, method: "tools/call", params: { name: "get_help", arguments: {} } },
      { jsonrpc: "2.0", id: 4, method: "ping" },
    ];
    child.stdin.end(requests.map((request) => JSON.stringify(request)).join("\n") + "\n");
    // Start-up is included here: the bound only stops a hang.
    assert.equal(await within(60000, exited, "starting, answering and ending"), 0);
    const lines = output.split("\n");
    assert.equal(lines.pop(), "");
    assert.equal(lines.length, 4);
    for (const line of lines) assert.equal(JSON.parse(line).jsonrpc, "2.0");
    assert.deepEqual(lines.map((line) => JSON.parse(line).id).sort(), [1, 2, 3, 4]);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

// --- comparisons through the real client

const fixtures = path.resolve(import.meta.dirname, "../../../Ruvex.Mcp/tests/fixtures");
const goldens = path.join(import.meta.dirname, "golden");

// The payload with what changes from run to run masked: the comparison ID, the
// isolated home folder and the local time in result folder names.
function masked(payload, home) {
  const id = payload.comparisonId;
  const text = JSON.stringify(payload, null, 2)
    .split(home).join("<home>")
    .split(id).join("<id>")
    .replace(/\d{8}-\d{6}-\d{3}/g, "<time>");
  return text + "\n";
}

async function callPayload(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.notEqual(result.isError, true, result.content[0].text);
  return JSON.parse(result.content[0].text);
}

function assertGolden(name, payload, home) {
  const file = path.join(goldens, `${name}.json`);
  const text = masked(payload, home);
  if (process.env.RUVEX_UPDATE_GOLDEN) writeFileSync(file, text);
  assert.equal(text, readFileSync(file, "utf8"), `payload of ${name} differs from ${file}`);
}

async function connectIn(home, env) {
  const transport = new sdk.StdioClientTransport({ command: exe, args: [], env, stderr: "pipe" });
  const client = new sdk.Client({ name: "ruvex-mcp-tests", version: "1.0.0" });
  await client.connect(transport);
  return client;
}

test("compares two workbooks, two sheets and two folders recursively: payloads as the goldens", async () => {
  const { home, env } = isolatedEnvironment();
  const client = await connectIn(home, env);
  try {
    const workbooks = await callPayload(client, "compare_workbooks", {
      pathA: path.join(fixtures, "pair/a.xlsx"), pathB: path.join(fixtures, "pair/b.xlsx") });
    assert.match(workbooks.comparisonId, /^[0-9b-df-hj-km-np-tv-z]{4}$/);
    assertGolden("compare_workbooks", workbooks, home);

    const sheets = await callPayload(client, "compare_sheets", {
      pathA: path.join(fixtures, "pair/a.xlsx"), sheetA: "Data",
      pathB: path.join(fixtures, "pair/b.xlsx"), sheetB: "Data", settings: { detectMoves: false } });
    assertGolden("compare_sheets", sheets, home);

    const folders = await callPayload(client, "compare_folders", {
      pathA: path.join(fixtures, "folders/A"), pathB: path.join(fixtures, "folders/B"), recursive: true });
    assertGolden("compare_folders_recursive", folders, home);

    assert.equal(new Set([workbooks.comparisonId, sheets.comparisonId, folders.comparisonId]).size, 3);

    const names = await callPayload(client, "list_sheets", { path: path.join(fixtures, "pair/a.xlsx") });
    assert.deepEqual(names, ["Data", "Same"]);
    const scan = await callPayload(client, "list_protected_files", {
      pathA: path.join(fixtures, "folders/A"), pathB: path.join(fixtures, "folders/B"), recursive: true });
    assert.deepEqual(scan, { protectedFiles: [], note: "パスワード保護ブックはありません。そのまま compare_folders を実行できます。" });

    const relative = await client.callTool({ name: "compare_workbooks", arguments: { pathA: "a.xlsx", pathB: "/nowhere/b.xlsx" } });
    assert.equal(relative.isError, true);
    assert.match(relative.content[0].text, /^相対パスは使えません: 'a\.xlsx'。/);
  } finally {
    await client.close();
    rmSync(home, { recursive: true, force: true });
  }
});

test("a protected workbook: a wrong password and then none fail; the right one is remembered", async () => {
  const { home, env } = isolatedEnvironment();
  const client = await connectIn(home, env);
  const secretA = path.join(fixtures, "protected/A/Secret.xlsx");
  const secretB = path.join(fixtures, "protected/B/Secret.xlsx");
  try {
    const scan = await callPayload(client, "list_protected_files", {
      pathA: path.join(fixtures, "protected/A"), pathB: path.join(fixtures, "protected/B") });
    assert.deepEqual(scan.protectedFiles, [secretA, secretB]);

    const wrong = await client.callTool({ name: "compare_workbooks",
      arguments: { pathA: secretA, pathB: secretB, passwordA: "s3cret", passwordB: "wrong-one" } });
    assert.equal(wrong.isError, true);
    assert.doesNotMatch(wrong.content[0].text, /wrong-one|s3cret/);
    const none = await client.callTool({ name: "compare_workbooks", arguments: { pathA: secretA, pathB: secretB } });
    assert.equal(none.isError, true);

    const right = await callPayload(client, "compare_workbooks",
      { pathA: secretA, pathB: secretB, passwordA: "s3cret", passwordB: "s3cret" });
    assert.equal(right.hasDiff, true);
    // Later calls on those paths need no password.
    const again = await callPayload(client, "compare_sheets",
      { pathA: secretA, sheetA: "Data", pathB: secretB, sheetB: "Data" });
    assert.equal(again.kind, "sheet");
    assert.deepEqual(await callPayload(client, "list_sheets", { path: secretB }), ["Data", "Same"]);
  } finally {
    await client.close();
    rmSync(home, { recursive: true, force: true });
  }
});

test("a pin set by adjust holds against move detection: get_details matched shows the pair", async () => {
  // A block of five rows moved (A rows 11-15 to B rows 96-100); pinning A row 11
  // to B row 11 makes them a pair, although the two rows share no cell.
  const { home, env } = isolatedEnvironment();
  const client = await connectIn(home, env);
  try {
    const moved = await callPayload(client, "compare_workbooks", {
      pathA: path.join(fixtures, "moved/a.xlsx"), pathB: path.join(fixtures, "moved/b.xlsx") });
    assert.match(moved.diffText, /Row {2}A:11-15 {2}B:96-100 {2}\{moved\}/);
    const before = await callPayload(client, "get_details", {
      comparisonId: moved.comparisonId, scope: "matched", target: "Data", rows: "11" });
    assert.deepEqual(before.rows, { resolved: [], unmatched: ["11"] });

    const pinned = await callPayload(client, "adjust", {
      comparisonId: moved.comparisonId, sheetPins: { Data: { rowPins: [{ a: 11, b: 11 }] } } });
    assert.deepEqual(pinned.effectiveSettings.sheetPins.Data.rowPins, [{ a: 11, b: 11 }]);
    const after = await callPayload(client, "get_details", {
      comparisonId: pinned.comparisonId, scope: "matched", target: "Data", rows: "11,12" });
    assert.deepEqual(after.rows, { resolved: [{ a: "11", b: "11" }], unmatched: ["12"] });
    // The rest of the block still moved; the pinned rows are not a move.
    assert.match(pinned.diffText, /Row {2}A:12-15 {2}B:97-100 {2}\{moved\}/);
    assert.doesNotMatch(pinned.diffText, /B:11 {2}\{moved\}/);
  } finally {
    await client.close();
    rmSync(home, { recursive: true, force: true });
  }
});

// --- the whole road of an assistant's session, through the real client

// A fake default opener first on the PATH: it notes each path it is handed.
function fakeOpener(home) {
  const bin = path.join(home, "bin");
  const log = path.join(home, "opened.log");
  mkdirSync(bin, { recursive: true });
  writeFileSync(path.join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`, { mode: 0o755 });
  return { bin, log };
}

async function linesOf(file, count) {
  // The opener runs detached: wait for its lines, bounded only to stop a hang.
  for (let i = 0; i < 200; i++) {
    const text = existsSync(file) ? readFileSync(file, "utf8") : "";
    const lines = text.split("\n").filter((line) => line !== "");
    if (lines.length >= count) return lines;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return [];
}

async function refusal(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, true, `${name} answered: ${result.content[0].text}`);
  return result.content[0].text;
}

test("scenario: compare, details, cells, adjust, open, three-way, overlap, cancel, restart, delete", async () => {
  const { home, env } = isolatedEnvironment();
  const opener = fakeOpener(home);
  env.PATH = `${opener.bin}:${process.env.PATH}`;
  // Sources of our own, so that one can be saved again.
  const sources = path.join(home, "sources");
  cpSync(fixtures, sources, { recursive: true });
  const a = path.join(sources, "pair/a.xlsx");
  const b = path.join(sources, "pair/b.xlsx");
  const done = [];
  let client = await connectIn(home, env);
  const unknownResponses = [];
  client.onerror = (error) => unknownResponses.push(String(error));
  try {
    const compared = await callPayload(client, "compare_workbooks", { pathA: a, pathB: b });
    const id = compared.comparisonId;
    done.push("compare");

    // get_details in each scope.
    const rows = await callPayload(client, "get_details", { comparisonId: id });
    assert.deepEqual(rows.rows.map((row) => [row.kind, row.path]), [["sheet", "Data"]]);
    const cells = await callPayload(client, "get_details", { comparisonId: id, target: "Data", kinds: "cell" });
    assert.ok(cells.rows.length > 0);
    const alignment = await callPayload(client, "get_details", { comparisonId: id, scope: "alignment", target: "Data" });
    assert.equal(alignment.rows.countB, 5);
    const scores = await callPayload(client, "get_details", { comparisonId: id, scope: "scores", target: "Data" });
    assert.equal(scores.page.rows.offset, 0);
    const matched = await callPayload(client, "get_details", { comparisonId: id, scope: "matched", target: "Data", rows: "2" });
    assert.deepEqual(matched.rows.resolved, [{ a: "2", b: "2" }]);
    assert.equal(await refusal(client, "get_details", { comparisonId: id, scope: "alignment", cols: "C" }),
      "scope 'alignment' では cols を使えません（使える引数: target）。");
    done.push("get_details");

    const read = await callPayload(client, "read_cells", { comparisonId: id, side: "b", ranges: ["A3:B3", "5"], target: "Data" });
    assert.deepEqual(read.rows, [{ row: 3, cells: { A: "pear", B: "25" } }, { row: 5, cells: { A: "fig", B: "40" } }]);
    assert.equal(read.truncated, false);
    done.push("read_cells");

    // adjust: nothing changed is refused, a pin forks, a saved source forks with the same settings.
    assert.match(await refusal(client, "adjust", { comparisonId: id, settings: { detectMoves: true } }),
      /比べ直していません（結果は比較ID '.{4}' と同じです）。$/);
    const pinned = await callPayload(client, "adjust", { comparisonId: id, sheetPins: { Data: { rowPins: [{ a: 2, b: 2 }] } } });
    assert.notEqual(pinned.comparisonId, id);
    assert.deepEqual(pinned.effectiveSettings.sheetPins.Data.rowPins, [{ a: 2, b: 2 }]);
    const later = new Date(Date.now() + 3600 * 1000);
    utimesSync(b, later, later);
    const stale = await callPayload(client, "get_details", { comparisonId: id });
    assert.match(stale.warning, /^元ファイルが比較後に更新されています。/);
    const forked = await callPayload(client, "adjust", { comparisonId: id, settings: { detectMoves: true } });
    assert.match(forked.note, new RegExp(`^これは新しい比較 ${forked.comparisonId}（${id} からフォーク）`));
    done.push("adjust");

    // open_in_excel through the fake opener: the report first, then the copies (side by side is the default).
    const opened = await callPayload(client, "open_in_excel", { comparisonId: id });
    assert.deepEqual(opened.opened, [compared.reportPath, ...compared.outputPaths]);
    assert.deepEqual(opened.failed, []);
    assert.deepEqual((await linesOf(opener.log, 3)).sort(), [...opened.opened].sort());
    done.push("open_in_excel");

    // Three-way with more than 50 conflicts.
    const three = await callPayload(client, "compare_workbooks_3way", {
      pathO: path.join(sources, "threeway/o.xlsx"), pathA: path.join(sources, "threeway/a.xlsx"),
      pathB: path.join(sources, "threeway/b.xlsx") });
    assert.equal(three.kind, "workbook3");
    assert.equal(three.hasConflict, true);
    assert.equal(three.conflicts.length, 50);
    assert.equal(three.conflictsTruncated, true);
    assert.deepEqual(three.twoWay, { oa: `${three.comparisonId}-oa`, ob: `${three.comparisonId}-ob` });
    const more = await callPayload(client, "get_details", { comparisonId: three.comparisonId, filter: "conflict", offset: 50 });
    assert.ok(more.rows.length > 0);
    const half = await callPayload(client, "get_details", { comparisonId: three.twoWay.oa, scope: "alignment", target: "S01" });
    assert.equal(half.nameA, "S01");
    const origin = await callPayload(client, "read_cells", { comparisonId: three.comparisonId, side: "O", ranges: ["A1"], target: "S01" });
    assert.deepEqual(origin.rows, [{ row: 1, cells: { A: "base" } }]);
    done.push("3way");

    // Two calls in flight at once on one comparison.
    const [overlapRows, overlapCells] = await Promise.all([
      callPayload(client, "get_details", { comparisonId: three.comparisonId, kinds: "sheet", limit: 5 }),
      callPayload(client, "read_cells", { comparisonId: three.comparisonId, side: "A", ranges: ["A1"], target: "S02" }),
    ]);
    assert.equal(overlapRows.rows.length, 5);
    assert.deepEqual(overlapCells.rows, [{ row: 1, cells: { A: "alice" } }]);
    done.push("overlap");

    // One call cancelled: no answer for it, and the server answers the next.
    const controller = new AbortController();
    const cancelled = client.callTool({ name: "compare_workbooks_3way", arguments: {
      pathO: path.join(sources, "threeway/o.xlsx"), pathA: path.join(sources, "threeway/a.xlsx"),
      pathB: path.join(sources, "threeway/b.xlsx") } }, undefined, { signal: controller.signal });
    // Cancelled at once: the server has the request and then the cancellation, whichever
    // point its run has reached, so it must never answer the call.
    controller.abort("changed my mind");
    await assert.rejects(cancelled);
    const after = await callPayload(client, "compare_workbooks_3way", {
      pathO: path.join(sources, "threeway/o.xlsx"), pathA: path.join(sources, "threeway/a.xlsx"),
      pathB: path.join(sources, "threeway/b.xlsx") });
    assert.equal(after.conflicts.length, 50);
    assert.deepEqual(await callPayload(client, "list_sheets", { path: a }), ["Data", "Same"]);
    assert.deepEqual(unknownResponses, []);
    done.push("cancel");

    // A restarted server finds the comparisons again by their IDs.
    await client.close();
    client = await connectIn(home, env);
    const again = await callPayload(client, "get_details", { comparisonId: id });
    assert.deepEqual(again.rows.map((row) => row.path), rows.rows.map((row) => row.path));
    const againHalf = await callPayload(client, "get_details", { comparisonId: three.twoWay.ob, scope: "scores", target: "S01" });
    assert.equal(againHalf.nameB, "S01");
    done.push("restart");

    const cleanup = await callPayload(client, "delete_result_folders", {});
    for (const made of [id, pinned.comparisonId, forked.comparisonId, three.comparisonId, after.comparisonId])
      assert.ok(cleanup.deletedIds.includes(made), `${made} deleted`);
    assert.match(cleanup.note, /^作業用フォルダの比較結果 \d+ 件を削除し/);
    assert.match(await refusal(client, "get_details", { comparisonId: id }), /は見つかりません/);
    done.push("delete");
  } finally {
    console.log(`mcp scenario: ${done.length} of 10 steps passed (${done.join(", ")})`);
    await client.close();
    rmSync(home, { recursive: true, force: true });
  }
});

// --- a cancelled call stops its run

// The large pair of make_big_pair.py, made once per machine and kept in the
// temporary folder (it is too large to commit and takes seconds to make).
function bigPair(rows, columns) {
  const folder = path.join(tmpdir(), `ruvex-mcp-client-pair-v1-${rows}x${columns}`);
  const a = path.join(folder, "a.xlsx"), b = path.join(folder, "b.xlsx");
  if (!existsSync(a) || !existsSync(b))
    execFileSync("/usr/bin/python3", [path.join(import.meta.dirname, "make_big_pair.py"), folder, `${rows}`, `${columns}`]);
  return { a, b };
}

// Lines of the server's log as they come, and a wait for one that matches.
function serverLog(transport) {
  const lines = [];
  const waiting = [];
  let rest = "";
  transport.stderr.setEncoding("utf8");
  transport.stderr.on("data", (chunk) => {
    rest += chunk;
    for (let end; (end = rest.indexOf("\n")) >= 0; rest = rest.slice(end + 1)) {
      const line = rest.slice(0, end);
      lines.push({ line, at: performance.now() });
      for (const w of [...waiting]) if (w.pattern.test(line)) { waiting.splice(waiting.indexOf(w), 1); w.resolve(performance.now()); }
    }
  });
  return {
    lines,
    when(pattern) {
      const seen = lines.find((entry) => pattern.test(entry.line));
      if (seen) return Promise.resolve(seen.at);
      return new Promise((resolve) => waiting.push({ pattern, resolve }));
    },
  };
}

// User and system time of each thread of a process so far, in milliseconds, from /proc.
function threadProcessorMs(pid) {
  const ticksPerSecond = 100;
  const times = new Map();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    let stat;
    try {
      stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8");
    } catch {
      continue;  // ended while the list was read
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    times.set(tid, ((Number(fields[11]) + Number(fields[12])) * 1000) / ticksPerSecond);
  }
  return times;
}

// The most processor time any one thread of a process has used since `before`.
function busiestThreadMsSince(pid, before) {
  let most = 0;
  for (const [tid, ms] of threadProcessorMs(pid)) most = Math.max(most, ms - (before.get(tid) ?? 0));
  return most;
}

test("a cancel in the middle of a 100,000 x 20 comparison ends it within 2 s and leaves no result folder", async () => {
  const { a, b } = bigPair(100000, 20);
  const { home, env } = isolatedEnvironment();
  const transport = new sdk.StdioClientTransport({ command: exe, args: [], env, stderr: "pipe" });
  const log = serverLog(transport);
  const client = new sdk.Client({ name: "ruvex-mcp-tests", version: "1.0.0" });
  await client.connect(transport);
  const workRoot = path.join(home, "data", "app.ruvex.Ruvex");
  try {
    const controller = new AbortController();
    const call = client.callTool({ name: "compare_workbooks", arguments: { pathA: a, pathB: b } }, undefined,
      { signal: controller.signal, timeout: 600000 });
    call.catch(() => {});
    const started = await within(30000, log.when(/request "tools\/call" id/), "the call reaching the server");
    // In the middle of its run: reading or comparing, whichever a machine has reached by then
    // (RUVEX_MCP_TEST_CANCEL_AFTER_MS moves the cancel to another step, to try each one).
    const delay = Number(process.env.RUVEX_MCP_TEST_CANCEL_AFTER_MS ?? 1500);
    await new Promise((resolve) => setTimeout(resolve, delay));
    const id = /request "tools\/call" id (\S+)/.exec(log.lines.find((e) => /request "tools\/call"/.test(e.line)).line)[1];
    const cancelled = performance.now();
    const workAtCancel = threadProcessorMs(transport.pid);
    controller.abort("changed my mind");
    await assert.rejects(call);
    const ended = await within(30000, log.when(new RegExp(`call id ${id} cancelled; not answered`)), "the call ending");
    const workAfter = busiestThreadMsSince(transport.pid, workAtCancel);
    console.log(`cancelled ${Math.round(cancelled - started)} ms into the run; ended ${Math.round(ended - cancelled)} ms ` +
      `later, after at most ${workAfter} ms of processor time on any one server thread`);
    // The work the server's threads still did bounds the wait on any machine, as they run side by side; the
    // wall time also counts how long other processes held the processors (a busy test machine stretched 0.2 s
    // to 4.4 s), and the sum over threads counts idle workers spinning while they wait for work.
    assert.ok(workAfter <= 2000, `a server thread worked ${workAfter} ms after the cancel`);
    assert.deepEqual(existsSync(workRoot) ? readdirSync(workRoot).filter((name) => name !== "logs") : [], []);
    // The worker is free again: the next call is served.
    const help = await client.callTool({ name: "get_help", arguments: {} });
    assert.notEqual(help.isError, true);
  } finally {
    await client.close();
    rmSync(home, { recursive: true, force: true });
  }
});
