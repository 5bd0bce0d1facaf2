# Shortcuts for the scripts in scripts/ (the README's quick start uses the scripts directly).
.PHONY: play test bench fuzz clean
play:
	./scripts/play.sh $(ARGS)
test:
	./scripts/test.sh
bench:
	./scripts/bench.sh
fuzz:
	./scripts/fuzz.sh 60
clean:
	rm -rf build build-test build-bench build-fuzz
