#!/usr/bin/env perl
# Fails when a file of the programs marks a text for translation but is not listed in
# po/POTFILES, so that its texts would never reach a translator, or when POTFILES lists a file
# that is gone. The files are found in the tree as it is, not from a list. An argument names
# another root laid out the same way (po/POTFILES and the sources).
#
# A mark: in C++, Tr(, TrNoop(, TrPlural(, Say(, SayPlural(, tr( or QT_TRANSLATE_NOOP( with a
# string literal as its text, or a note for translators (// TRANSLATORS:); a .ui file with a
# <string> not marked notr="true"; the desktop entry and the AppStream metainfo.
use strict;
use warnings;
use File::Basename qw(dirname);
use File::Find qw(find);
use Cwd qw(abs_path);

my $root = abs_path(@ARGV ? $ARGV[0] : dirname(__FILE__) . '/..');
# Not the programs: their tests, fuzz targets, benchmarks and builds.
my $skip = qr{^(?:\.git|build[^/]*|tests|fuzz|bench|po)(?:/|$)};

sub slurp {
    my ($file) = @_;
    open my $in, '<', $file or die "$file: $!\n";
    local $/;
    return <$in>;
}

sub marks {
    my ($path, $text) = @_;
    if ($path =~ /\.(?:cpp|h)$/) {
        return 1 if $text =~ m{//\s*TRANSLATORS:};
        return $text =~ /\b(?:Tr|TrNoop|TrPlural|Say|SayPlural|tr|QT_TRANSLATE_NOOP)\s*\(\s*"/;
    }
    if ($path =~ /\.ui$/) {
        while ($text =~ /<string\b([^>]*)>/g) {
            return 1 unless $1 =~ /\bnotr\s*=\s*"true"/;
        }
        return 0;
    }
    return $path =~ /\.(?:desktop|metainfo\.xml)$/;
}

my @marked;
find({no_chdir => 1, wanted => sub {
    return if $File::Find::name eq $root;
    my $path = substr($File::Find::name, length($root) + 1);
    if ($path =~ $skip) {
        $File::Find::prune = 1 if -d $File::Find::name;
        return;
    }
    return unless -f $File::Find::name && $path =~ /\.(?:cpp|h|ui|desktop|metainfo\.xml)$/;
    push @marked, $path if marks($path, slurp($File::Find::name));
}}, $root);

my %listed;
for (split /\n/, slurp("$root/po/POTFILES")) {
    s/^\s+|\s+$//g;
    $listed{$_} = 1 unless $_ eq '' || /^#/;
}
my $faults = 0;
for my $path (sort @marked) {
    next if $listed{$path};
    print STDERR "FAIL: $path marks texts for translation but is not in po/POTFILES\n";
    $faults++;
}
for my $path (sort keys %listed) {
    next if -f "$root/$path";
    print STDERR "FAIL: po/POTFILES lists $path, which does not exist\n";
    $faults++;
}
exit 1 if $faults;
print "every file that marks texts for translation is in po/POTFILES\n";
