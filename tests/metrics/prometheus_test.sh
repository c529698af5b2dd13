#!/usr/bin/env bash
# The README's Prometheus examples against a real Prometheus server on loopback: the monitor on the
# example simulated network (HomePlug 1.0 and AV devices) serves its metrics, the server scrapes them every second with the README's
# alert rule loaded, and every README query gives a result. The alert rule's firing is checked in
# Prometheus's own virtual time (promtool test rules).
#   prometheus_test.sh QUILLSTREAM_CLI README
set -euo pipefail
cli=$1
readme=$2
if ! command -v prometheus > /dev/null || ! command -v promtool > /dev/null; then
  echo "prometheus and promtool are not installed (scripts/setup.sh installs them)"
  exit 77
fi
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The README's rule file (the yaml block that starts with "groups:") and its queries (the plain
# block that follows "Queries"), so that the README says what was tried.
python3 - "$readme" "$work" << 'PY'
import re, sys
text = open(sys.argv[1]).read()
blocks = re.findall(r"```(\w*)\n(.*?)```", text, re.S)
rules = [b for kind, b in blocks if kind == "yaml" and b.startswith("groups:")]
queries = text.split("Queries (tried against a real Prometheus server", 1)[1]
queries = re.search(r"```\n(.*?)```", queries, re.S).group(1)
open(sys.argv[2] + "/quillstream-rules.yml", "w").write(rules[0])
with open(sys.argv[2] + "/queries", "w") as out:
    for line in queries.splitlines():
        out.write(line.split("#")[0].strip() + "\n")
PY

promtool check rules "$work/quillstream-rules.yml"

# The alert fires after five minutes without an adapter, and not before.
cat > "$work/rules_test.yml" << 'YML'
rule_files: [quillstream-rules.yml]
evaluation_interval: 30s
tests:
  - interval: 30s
    input_series:
      - series: 'quillstream_local_device_up{adapter="eth1"}'
        values: '1 1 0x12'
    alert_rule_test:
      - eval_time: 4m
        alertname: PowerlineAdapterDown
        exp_alerts: []
      - eval_time: 6m
        alertname: PowerlineAdapterDown
        exp_alerts:
          - exp_labels: {adapter: eth1}
            exp_annotations: {summary: "No powerline adapter answers on eth1"}
YML
(cd "$work" && promtool test rules rules_test.yml)

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
metrics_port=$(free_port)
example="$(dirname "$readme")/sim/example_network.json"
"$cli" --simulate="$example" --data-dir "$work/data" monitor --metrics "127.0.0.1:$metrics_port" \
  > /dev/null 2> "$work/monitor.err" &
pids+=($!)

server_port=$(free_port)
cat > "$work/prometheus.yml" << YML
global:
  scrape_interval: 1s
  evaluation_interval: 1s
rule_files: ["quillstream-rules.yml"]
scrape_configs:
  - job_name: quillstream
    static_configs:
      - targets: ["127.0.0.1:$metrics_port"]
YML
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
  --web.listen-address="127.0.0.1:$server_port" > "$work/prometheus.log" 2>&1 &
pids+=($!)

# Asks the server until the query gives at least one series; fails after a minute of tries.
query() {
  local expression=$1
  for _ in $(seq 120); do
    if curl -sf --get "http://127.0.0.1:$server_port/api/v1/query" \
      --data-urlencode "query=$expression" 2> /dev/null |
      python3 -c 'import json, sys; r = json.load(sys.stdin); sys.exit(0 if r["status"] == "success" and r["data"]["result"] else 1)'; then
      echo "ok: $expression"
      return 0
    fi
    sleep 0.5
  done
  echo "no result: $expression"
  cat "$work/monitor.err" "$work/prometheus.log" | tail -20
  return 1
}

status=0
query 'quillstream_local_device_up == 1' || status=1
while read -r expression; do
  [ -n "$expression" ] || continue
  query "$expression" || status=1
done < "$work/queries"
# The rule file loaded and was evaluated without error.
curl -sf "http://127.0.0.1:$server_port/api/v1/rules" |
  python3 -c 'import json, sys; g = json.load(sys.stdin)["data"]["groups"]; r = g[0]["rules"][0]; sys.exit(0 if r["name"] == "PowerlineAdapterDown" and r["health"] == "ok" else 1)' ||
  { echo "the alert rule is not loaded or not healthy"; status=1; }
exit $status
